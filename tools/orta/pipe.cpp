// orta pipe (also `orta -a`): the line protocol that editors speak to an interactive spell checker. It
// prints a version line, then answers every line it reads: one line for each word (`*` correct, `&`
// misspelled with suggestions, `#` misspelled without any) and an empty line after them. Lines that
// begin with a command character change the state instead: `*word` adds to the personal dictionary
// (written at once), `&word` adds its small-letter form, `@word` accepts it for this run, `#` saves,
// `!` and `%` turn terse mode on and off, `^` checks the rest of the line as text; `~`, `+`, `-` and
// `$$` lines are taken and ignored.
//
// Offsets are characters of the line as the client sent it, counting a leading `^`, because that is
// what clients add to their own character positions. Converting the line to code page 1252 gives one
// byte per character after NFC (a placeholder for each character the code page lacks), so one byte of
// the engine's text may stand for a letter and its marks: the conversion tells how many characters of
// the client's line lie before each byte. A word holding a letter the code page lacks cannot be in any
// of ORTA's dictionaries, and checking what is left of it would report fragments: the engine passes over
// it whole, and it is answered `*`. A run longer than any word is answered `#` once, whole.
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "enchant/language_tags.h"
#include "enchant/suggestion_memo.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/dict_folder.h"
#include "tools/orta/engine_options.h"
#include "tools/orta/engine_session.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

constexpr char kPipeUsage[] =
    "usage: orta pipe [-d DICTIONARY] [-p FILE] [--encoding=utf-8|iso-8859-1|cp1252] [--dicts DIR]\n"
    "                 [--ranking best|specified]\n"
    "       orta -a [the same options]\n"
    "       orta -v | -vv | pipe -v\n"
    "\n"
    "Answers lines of text on standard input the way editors expect of an interactive spell checker:\n"
    "after a version line, one line per word of each input line (* correct, & word count offset:\n"
    "suggestions, # word offset) and an empty line. Lines beginning with * & @ # ! % ^ are commands.\n"
    "-d names the main dictionary: a language tag (en_US, en_GB, fr_FR, ...), a language (en), an\n"
    "ispell-style name (american, british, francais), a code (am) or a file; default en_US. A name is\n"
    "looked for in the dictionary folder (--dicts, else $ORTA_DICTS, else the build's dicts folder).\n"
    "-p names the personal dictionary, an ORTA user dictionary; it is created on the first word added\n"
    "and written at every addition. Without -p, added words are kept for this run only.\n"
    "The encoding of standard input and output (-i and --encoding) is UTF-8 unless told otherwise.\n"
    "--ranking orders the suggestions: best (the default) by weighted edits, sound, how common a word\n"
    "is and what the session has seen; specified by the spelling and sound scores alone.\n"
    "Options that editors pass for other checkers (-m -B -C -S -P -t -n -H -x, -T/-W/-w VALUE) are\n"
    "accepted and ignored.\n"
    "Exit status: 0 at the end of input, 1 output could not be written, 2 a usage or dictionary error.\n";

// The version line clients look for (they read the first number in it as the protocol version).
constexpr char kVersionLine[] = "@(#) International Ispell Version 3.1.20 (but really ORTA 0.1)\n";

constexpr int kMaxSuggestions = 16;
constexpr uint32_t kSuggestDepth = 50;
constexpr int16_t kWordBufferSize = 1024;  // the word as read, cut only far past the engine's 63

using text::Encoding;

struct PipeOptions {
    std::string dictionary = "en_US";
    std::string personal;
    std::string dicts;
    Encoding encoding = Encoding::kUtf8;
    uint8_t ranking = ORTA_RANKING_BEST;
    bool version = false;
};

int Usage(const std::string &message) {
    PrintError("pipe: " + message);
    fputs(kPipeUsage, stderr);
    return kExitUsage;
}

// Parses the command line; returns -1 when it is good, else the exit status.
int Parse(const Args &args, PipeOptions *o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // "-d NAME" or "-dNAME"; false when the value is missing.
        auto value = [&](std::string_view flag, std::string *out) {
            if (a.size() > flag.size()) {
                *out = std::string(a.substr(flag.size()));
                return true;
            }
            if (i + 1 >= args.size()) return false;
            *out = std::string(args[++i]);
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            fputs(kPipeUsage, stdout);
            return kExitOk;
        } else if (a == "-v" || a == "-vv") {
            o->version = true;
        } else if (a == "-a" || a == "-m" || a == "-B" || a == "-C" || a == "-S" || a == "-P" || a == "-t" ||
                   a == "-n" || a == "-H" || a == "-x") {
            // The pipe mode itself, and formatting and affix options of other checkers.
        } else if (a.starts_with("-T") || a.starts_with("-W") || a.starts_with("-w")) {
            if (!value(a.substr(0, 2), &v)) return Usage(std::string(a) + " needs a value");
        } else if (a.starts_with("-d")) {
            if (!value("-d", &o->dictionary) || o->dictionary.empty()) return Usage("-d needs a DICTIONARY");
        } else if (a.starts_with("-p")) {
            if (!value("-p", &o->personal) || o->personal.empty()) return Usage("-p needs a FILE");
        } else if (a.starts_with("--dicts")) {
            if (a.starts_with("--dicts=")) {
                o->dicts = std::string(a.substr(8));
            } else if (a != "--dicts" || !value("--dicts", &o->dicts)) {
                return Usage("--dicts needs a DIR");
            }
        } else if (a.starts_with("--encoding") || a.starts_with("-i")) {
            if (a.starts_with("--encoding=")) {
                v = std::string(a.substr(11));
            } else if (a.starts_with("-i") ? !value("-i", &v)
                                           : (a != "--encoding" || !value("--encoding", &v))) {
                return Usage("--encoding needs a name");
            }
            if (!ParseEncoding(v, &o->encoding))
                return Usage("unknown encoding '" + v + "' (utf-8, iso-8859-1 or cp1252)");
        } else if (a.starts_with("--ranking")) {
            if (a.starts_with("--ranking="))
                v = std::string(a.substr(10));
            else if (a != "--ranking" || !value("--ranking", &v))
                return Usage("--ranking takes best or specified");
            if (v != "best" && v != "specified") return Usage("--ranking takes best or specified");
            o->ranking = v == "best" ? ORTA_RANKING_BEST : ORTA_RANKING_SPECIFIED;
        } else {
            return Usage("unknown argument '" + std::string(a) + "'");
        }
    }
    return -1;
}

bool IsFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What the engine keeps of a word: longer ones would be cut to a prefix that is another word.
constexpr size_t kLongestWord = ORTA_WORD_SIZE - 1;

// One line (or the rest of one) as the engine reads it: a code page 1252 byte per character (after
// NFC), and where each byte's characters begin in the client's line (in bytes and in characters).
struct LineText {
    std::string bytes;
    std::vector<uint32_t> starts;      // starts[i]: where byte i's characters begin in the client's bytes
    std::vector<uint32_t> characters;  // characters[i]: how many characters of the line lie before them
};

LineText Convert(std::string_view line, Encoding encoding) {
    // In an 8-bit encoding Latin-1's controls 0x80-0x9F, whose bytes code page 1252 uses for letters
    // and signs, become placeholders rather than change meaning (but the four it leaves to them).
    text::Cp1252Text c = text::FromText(line, encoding);
    LineText t;
    t.characters = text::CharacterOffsets(c);
    t.bytes = text::SeparatedForReading(c);
    t.starts = std::move(c.from);
    return t;
}

// A code page 1252 word in the client's encoding; false when the encoding cannot hold it.
bool ToClient(const std::string &cp1252, Encoding encoding, std::string *out) {
    return text::Cp1252ToText(cp1252, encoding, out);
}

// A word the client sent, in code page 1252; false when the code page cannot hold it (or it holds a
// NUL, which would end it early).
bool FromClient(std::string_view word, Encoding encoding, std::string *out) {
    if (word.find('\0') != std::string_view::npos) return false;
    text::Cp1252Text converted = text::FromText(word, encoding);
    if (converted.bytes.find(static_cast<char>(text::kPlaceholder)) != std::string::npos) return false;
    *out = std::move(converted.bytes);
    return true;
}

class Pipe {
  public:
    Pipe(const PipeOptions &o, int16_t sid) : o_(o), sid_(sid) {}

    // Opens the main dictionary, the temporary lexicon and the personal dictionary (when it exists).
    int Open() {
        // The name as given first (a file, or a dictionary of that name), then the code of the language
        // it names.
        std::vector<std::string> names = {o_.dictionary};
        if (const char *code = lang::CodeForName(o_.dictionary)) names.emplace_back(code);
        std::string error;
        const int16_t main = OpenDictionary(sid_, names, o_.dicts, &error);
        if (main < 0) {
            PrintError("pipe: " + error);
            return kExitUsage;
        }
        ORTA_GetLexInfo(sid_, main, nullptr, nullptr, &language_);
        // The session checks words in the dictionary's own language, with the options it wants.
        ApplyLanguage(sid_, main);
        ORTA_SetOption(sid_, SuggestionRankingOption, o_.ranking);
        session_ = ORTA_CreateLex(sid_, nullptr, language_);
        if (session_ < 0) {
            PrintError("pipe: cannot make the list of accepted words: " + ResultCodeText(session_));
            return kExitUsage;
        }
        if (!o_.personal.empty() && IsFile(o_.personal)) {
            kernel::ClearFileError();
            personal_ = ORTA_OpenLex(sid_, o_.personal.c_str(), 0);
            if (personal_ < 0) {
                PrintError("pipe: cannot open the personal dictionary '" + o_.personal +
                           "': " + FileReason(o_.personal, ResultCodeText(personal_)));
                return kExitUsage;
            }
        }
        return 0;
    }

    // Answers one line; false when standard output failed.
    bool Line(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const char command = line.empty() ? '\0' : line[0];
        switch (command) {
            case '*':
            case '&':
                AddPersonal(Trim(line.substr(1)), command == '&');
                return true;
            case '@':
                Accept(Trim(line.substr(1)));
                return true;
            case '#':  // every addition is already on disk
            case '~':  // formatter and character set choices of other checkers
            case '+':
            case '-':
                return true;
            case '!':
                terse_ = true;
                return true;
            case '%':
                terse_ = false;
                return true;
            case '$':
                if (line.starts_with("$$")) return true;
                break;
            case '^':
                return Check(line.substr(1), 1);
            default:
                break;
        }
        return Check(line, 0);
    }

  private:
    struct Answer {
        size_t offset;
        std::string text;  // the answer line without its line end
    };

    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    }

    // Whether the engine can keep the word whole; else the client is told, and nothing is kept.
    bool FitsTheEngine(std::string_view word, const std::string &cp1252) {
        if (cp1252.size() <= kLongestWord) return true;
        std::string start;
        if (!ToClient(cp1252.substr(0, 20), o_.encoding, &start)) start = std::string(word.substr(0, 20));
        PrintError("pipe: '" + start + "...' (" + std::to_string(cp1252.size()) +
                   " characters) is longer than the " + std::to_string(kLongestWord) +
                   " characters a dictionary keeps: not added");
        return false;
    }

    void Accept(std::string_view word) {
        suggested_.Forget();  // a word accepted may be offered for a misspelling from now on
        if (word.empty()) return;
        std::string w;
        // A word with a character the code page lacks is passed over whatever the dictionaries hold.
        if (!FromClient(word, o_.encoding, &w)) return;
        if (!FitsTheEngine(word, w)) return;
        const int16_t r = ORTA_AddToLex(sid_, session_, w.c_str(), IgnoreAction, nullptr);
        if (r < 0) PrintError("pipe: cannot accept '" + std::string(word) + "': " + ResultCodeText(r));
    }

    void AddPersonal(std::string_view word, bool small) {
        suggested_.Forget();
        if (word.empty()) return;
        std::string w;
        if (!FromClient(word, o_.encoding, &w)) {
            PrintError("pipe: '" + std::string(word) +
                       "' holds characters that code page 1252 cannot: it is never checked, so not added");
            return;
        }
        if (!FitsTheEngine(word, w)) return;
        if (small) {
            for (char &c : w)
                c = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(c)));
        }
        if (o_.personal.empty()) {
            PrintError("pipe: no personal dictionary (-p FILE): '" + std::string(word) +
                       "' is accepted for this run only");
            ORTA_AddToLex(sid_, session_, w.c_str(), IgnoreAction, nullptr);
            return;
        }
        if (personal_ < 0) {
            // The personal dictionary did not exist at the start: it is made with the first word, unless
            // another program (another editor's pipe) has made it since, when it is opened instead. (One
            // that disappears while open is not made again: the lexicon refuses the change, and the
            // word is kept for this run below.)
            kernel::ClearFileError();
            personal_ = ORTA_CreateLex(sid_, o_.personal.c_str(), language_);
            if (personal_ == ORTA_ERR_FILE_EXISTS) {
                kernel::ClearFileError();
                personal_ = ORTA_OpenLex(sid_, o_.personal.c_str(), 0);
            }
            if (personal_ < 0) {
                PrintError("pipe: cannot create the personal dictionary '" + o_.personal +
                           "': " + FileReason(o_.personal, ResultCodeText(personal_)) +
                           "; accepted for this run only");
                ORTA_AddToLex(sid_, session_, w.c_str(), IgnoreAction, nullptr);
                return;
            }
        }
        kernel::ClearFileError();
        const int16_t r = ORTA_AddToLex(sid_, personal_, w.c_str(), IgnoreAction, nullptr);
        if (r < 0) {
            PrintError("pipe: cannot add '" + std::string(word) + "' to '" + o_.personal +
                       "': " + FileReason(o_.personal, ResultCodeText(r)) + "; accepted for this run only");
            ORTA_AddToLex(sid_, session_, w.c_str(), IgnoreAction, nullptr);
        }
    }

    // The suggestions for word in the client's encoding, suggested for once in a run (SuggestionMemo);
    // this pipe forgets them when it accepts or adds a word. (Words another editor's pipe adds to a
    // shared personal dictionary reach this session only when it next writes the file itself, which is
    // such an addition.)
    std::vector<std::string> Suggestions(const char *word, const std::string &original) {
        if (const std::vector<std::string> *known = suggested_.Find(word)) return *known;
        std::vector<char> buffer(static_cast<size_t>(kMaxSuggestions) * ORTA_WORD_SIZE + 1);
        uint16_t scores[kMaxSuggestions];
        const int16_t r = ORTA_Suggest(sid_, word, kSuggestDepth, buffer.data(),
                                       static_cast<int32_t>(buffer.size()), scores, kMaxSuggestions);
        std::vector<std::string> suggestions;
        if (r < 0) {
            PrintError("pipe: suggestions for '" + original + "': " + ResultCodeText(r));
            return suggestions;
        }
        for (const char *p = buffer.data(); *p; p += strlen(p) + 1) {
            std::string s;
            if (ToClient(p, o_.encoding, &s)) suggestions.push_back(s);
        }
        suggested_.Keep(word, suggestions);
        return suggestions;
    }

    // The answer for a word the engine reported at byte `at`, `length` bytes long (a run longer than
    // any word is one, with nothing to offer).
    std::string Misspelled(const LineText &t, std::string_view line, const char *word, size_t at,
                           size_t length, size_t shift) {
        const size_t end = std::min(at + length, t.bytes.size());
        const std::string original(line.substr(t.starts[at], t.starts[end] - t.starts[at]));
        const std::vector<std::string> suggestions = Suggestions(word, original);
        const std::string offset = std::to_string(t.characters[at] + shift);
        if (suggestions.empty()) return "# " + original + " " + offset;
        std::string answer = "& " + original + " " + std::to_string(suggestions.size()) + " " + offset + ":";
        for (size_t i = 0; i < suggestions.size(); ++i)
            answer += (i ? ", " : " ") + suggestions[i];
        return answer;
    }

    // Checks line (what follows the command character, if any, which shift counts) and answers it.
    bool Check(std::string_view line, size_t shift) {
        const LineText t = Convert(line, o_.encoding);
        const size_t n = t.bytes.size();
        std::vector<Answer> answers;
        if (n > 0 && n < kMaxInputBytes)
            CheckText(t, line, shift, &answers);
        else if (n >= kMaxInputBytes)
            PrintError("pipe: a line of more than 64 MiB is not checked");
        std::stable_sort(answers.begin(), answers.end(),
                         [](const Answer &a, const Answer &b) { return a.offset < b.offset; });
        std::string out;
        for (const Answer &a : answers)
            out += a.text + "\n";
        out += "\n";
        return fwrite(out.data(), 1, out.size(), stdout) == out.size() && fflush(stdout) == 0;
    }

    void CheckText(const LineText &t, std::string_view line, size_t shift, std::vector<Answer> *answers) {
        const size_t n = t.bytes.size();
        // Pass 1: where every word is, so that the correct ones get their `*` (a word with a character
        // the code page lacks is one word the engine passes over). Pass 2: what the engine reports.
        std::vector<uint32_t> starts;
        std::string bytes = t.bytes;
        bytes.push_back('\0');
        int16_t blk =
            ORTA_OpenBlock(sid_, bytes.data(), static_cast<uint32_t>(n), static_cast<uint32_t>(n + 1), 1);
        if (blk < 0) {
            PrintError("pipe: cannot open a block on the line: " + ResultCodeText(blk));
            return;
        }
        uint32_t cursor = 0, length = 0;
        while (ORTA_GetBlockWordExtent(sid_, blk, &cursor, nullptr) >= 0) {
            starts.push_back(cursor);
            if (ORTA_NextBlockWord(sid_, blk) != 0) break;
        }
        ORTA_CloseBlock(sid_, blk);

        std::set<uint32_t> reported;
        bytes = t.bytes;
        bytes.push_back('\0');
        blk = ORTA_OpenBlock(sid_, bytes.data(), static_cast<uint32_t>(n), static_cast<uint32_t>(n + 1), 1);
        if (blk < 0) {
            PrintError("pipe: cannot open a block on the line: " + ResultCodeText(blk));
            return;
        }
        char word[kWordBufferSize], other[ORTA_WORD_SIZE];
        for (;;) {
            const int16_t r = ORTA_CheckBlock(sid_, blk, word, sizeof word, other, sizeof other);
            if (r == ORTA_RESULT_END_OF_BLOCK) break;
            if (r < 0) {
                PrintError("pipe: checking the line: " + ResultCodeText(r));
                break;
            }
            const int16_t kind = ORTA_GetBlockWordExtent(sid_, blk, &cursor, &length);
            if (kind >= 0 && cursor < n) {
                reported.insert(cursor);
                answers->push_back({cursor, Misspelled(t, line, word, cursor, length, shift)});
            }
            if (ORTA_NextBlockWord(sid_, blk) != 0) break;
        }
        ORTA_CloseBlock(sid_, blk);
        if (terse_) return;
        for (const uint32_t start : starts) {
            if (!reported.count(start)) answers->push_back({start, "*"});
        }
    }

    const PipeOptions &o_;
    int16_t sid_;
    uint16_t language_ = ORTA_DEFAULT_LANGUAGE;
    int16_t session_ = -1, personal_ = -1;
    bool terse_ = false;
    lang::SuggestionMemo suggested_;  // the suggestions made in this run, by the word as the engine reads it
};

}  // namespace

int RunPipe(const Args &args) {
    PipeOptions o;
    const int parsed = Parse(args, &o);
    if (parsed >= 0) return parsed;
    if (o.version) {
        fputs(kVersionLine, stdout);  // a failed write is told when standard output closes
        return kExitOk;
    }
    // A client that goes away must end the run with an error, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // Editors read standard error mixed with the answers (Emacs does), and a line there that they do
    // not expect ends their session: a short wait for the session lock is not worth telling them.
    kernel::SetLockWaitNotice(nullptr);

    EngineSession session;
    if (session.Open() < 0) {
        PrintError("pipe: cannot open an engine session: " + ResultCodeText(session.id()));
        return kExitUsage;
    }
    Pipe pipe(o, session.id());
    if (const int r = pipe.Open(); r != 0) return r;
    if (fputs(kVersionLine, stdout) < 0 || fflush(stdout) != 0) {
        PrintError(std::string("pipe: cannot write the version line: ") + strerror(errno));
        return kExitFailure;
    }

    char *line = nullptr;
    size_t capacity = 0;
    int status = kExitOk;
    for (;;) {
        const ssize_t got = getline(&line, &capacity, stdin);
        if (got < 0) break;
        std::string_view text(line, static_cast<size_t>(got));
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!pipe.Line(text)) {
            PrintError("pipe: cannot write the answer: standard output is closed");
            status = kExitFailure;
            break;
        }
    }
    free(line);
    return status;
}

}  // namespace orta::tool
