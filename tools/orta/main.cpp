// The `orta` command-line tool: one subcommand per job on the engine and its lexicons. This file only
// dispatches; each subcommand lives in its own file and is listed once in kCommands.
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/orta/commands.h"
#include "tools/orta/tool_io.h"

namespace {

using orta::tool::Args;

struct Command {
    std::string_view name;
    const char *arguments;  // as shown in the usage, after the name
    const char *summary;
    int (*run)(const Args &args);
};

constexpr Command kCommands[] = {
    {"words", "FILE", "list the words of a UTF-8 text as the engine reads them (FILE - : standard input)",
     orta::tool::RunWords},
    {"mklex", "[--lang CODE] [--section2 N] WORDLIST OUT",
     "make a compressed lexicon (main dictionary) from a UTF-8 word list", orta::tool::RunMklex},
    {"dump", "[--words] FILE", "show the tables (and with --words every word) of a compressed lexicon",
     orta::tool::RunDump},
    {"list", "[--lex FILE]... [--set|--clear OPTION]... [--format words|tsv] [FILE...]",
     "check UTF-8 text and print each word reported (exit 1 when any)", orta::tool::RunList},
    {"suggest",
     "[--lex FILE]... [--depth N] [--max N] [--set|--clear OPTION]... [--format text|tsv] [WORD...]",
     "print the suggestions for each word (none: one a line from standard input) with their scores",
     orta::tool::RunSuggest},
    {"check", "[--settings FILE] [--lex FILE]... [--output FILE] FILE",
     "check a UTF-8 text file in the check-spelling dialog in this terminal", orta::tool::RunCheck},
    {"pipe", "[-d DICTIONARY] [-p FILE] [--encoding=NAME]",
     "answer editors line by line as an interactive spell checker does (also: orta -a)", orta::tool::RunPipe},
};

void PrintUsage(FILE *to) {
    fputs(
        "usage: orta COMMAND [ARGUMENTS]\n"
        "\n"
        "Tools of the ORTA spelling engine. Text files are read as UTF-8.\n"
        "\n"
        "Commands:\n",
        to);
    for (const Command &c : kCommands) {
        const std::string head = std::string(c.name) + " " + c.arguments;
        fprintf(to, "  %-14s %s\n", head.c_str(), c.summary);
    }
    fputs(
        "\n"
        "orta COMMAND --help shows the usage of one command.\n"
        "Exit status: 0 success, 1 failure (the reason goes to stderr), 2 wrong command line.\n",
        to);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return orta::tool::kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(stdout);
        return orta::tool::kExitOk;
    }
    // Editors start an interactive spell checker as `PROGRAM -a OPTIONS` and ask its version with -v or
    // -vv: both reach the pipe command with every argument.
    if (name == "-a" || name == "-v" || name == "-vv")
        return orta::tool::RunPipe(Args(argv + 1, argv + argc));
    for (const Command &c : kCommands) {
        if (c.name == name) return c.run(Args(argv + 2, argv + argc));
    }
    orta::tool::PrintError("unknown command '" + std::string(name) + "'; orta --help lists the commands");
    return orta::tool::kExitUsage;
}
