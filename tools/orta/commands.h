// The subcommands of the `orta` tool. main.cpp holds the table that names them; each lives in its own
// file and receives the arguments that follow its name.
#ifndef ORTA_TOOLS_ORTA_COMMANDS_H
#define ORTA_TOOLS_ORTA_COMMANDS_H

#include <string_view>
#include <vector>

namespace orta::tool {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // something could not be done; the reason went to stderr
inline constexpr int kExitUsage = 2;    // the command line was wrong

using Args = std::vector<std::string_view>;

// orta words FILE: every word of the text, one per line with its offset, then the word count.
int RunWords(const Args &args);

// orta mklex [--lang CODE] [--section2 N] [--commonness FILE] WORDLIST OUT: a compressed lexicon from a UTF-8 word list.
int RunMklex(const Args &args);

// orta dump [--words] FILE: the tables and words of a compressed lexicon.
int RunDump(const Args &args);

// orta list [--lex FILE]... [--set|--clear OPTION]... [--format words|tsv] [FILE...]: the words the
// engine reports in a text.
int RunList(const Args &args);

// orta suggest [--lex FILE]... [--depth N] [--max N] [--set|--clear OPTION]... [--format text|tsv]
// [WORD...]: the engine's suggestions for each word, best first with their scores.
int RunSuggest(const Args &args);

// orta check [--settings FILE] [--lex FILE]... [--output FILE] FILE: the check-spelling dialog on a text
// file in the terminal; the corrected text is written back when it changed.
int RunCheck(const Args &args);

// orta pipe [-d DICTIONARY] [-p FILE] [--encoding=NAME] (also orta -a ...): the line protocol editors
// speak to an interactive spell checker, on standard input and output.
int RunPipe(const Args &args);

}  // namespace orta::tool

#endif
