// The `orta` command-line tool: one subcommand per job on the engine and its lexicons. This file only
// dispatches; each subcommand lives in its own file and is listed once in kCommands.
#include <errno.h>
#include <string.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/named_mutex.h"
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
    {"words", "[--encoding NAME] FILE",
     "list the words of a text as the engine reads them (FILE - : standard input)", orta::tool::RunWords},
    {"mklex", "[--lang CODE] [--section2 N] [--commonness FILE] WORDLIST OUT",
     "make a compressed lexicon (main dictionary) from a UTF-8 word list", orta::tool::RunMklex},
    {"dump", "[--words] FILE", "show the tables (and with --words every word) of a compressed lexicon",
     orta::tool::RunDump},
    {"list", "[--lex FILE]... [--set|--clear OPTION]... [--format words|tsv] [--encoding NAME] [FILE...]",
     "check text and print each word reported (exit 1 when any)", orta::tool::RunList},
    {"suggest",
     "[--lex FILE]... [--depth N] [--max N] [--set|--clear OPTION]... [--format text|tsv] [WORD...]",
     "print the suggestions for each word (none: one a line from standard input) with their scores",
     orta::tool::RunSuggest},
    {"check", "[--settings FILE] [--lex FILE]... [--output FILE] [--encoding NAME] FILE",
     "check a text file in the check-spelling dialog in this terminal", orta::tool::RunCheck},
    {"pipe", "[-d DICTIONARY] [-p FILE] [--encoding=NAME]",
     "answer editors line by line as an interactive spell checker does (also: orta -a)", orta::tool::RunPipe},
};

void PrintUsage(FILE *to) {
    fputs(
        "usage: orta COMMAND [ARGUMENTS]\n"
        "\n"
        "Tools of the ORTA spelling engine. Text files are read as UTF-8; --encoding latin1 or cp1252\n"
        "says that a text is in one of those instead.\n"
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

// Says once for each lock that the tool waits for it, so that a wait of seconds is not taken for a hang.
void SayWaiting(const std::string &lock, pid_t holder) {
    static std::vector<std::string> told;
    if (std::find(told.begin(), told.end(), lock) != told.end()) return;
    told.push_back(lock);
    orta::tool::PrintError("waiting for the lock " + lock +
                           (holder > 0 ? ", held by process " + std::to_string(holder) : std::string()));
}

// The run's exit status once standard output is flushed: output that did not all arrive (a full disk, a
// closed pipe) makes a run that went well a failure. A run that failed has said why already.
int Finish(int status) {
    if (fflush(stdout) == 0 && !ferror(stdout)) return status;
    if (status != orta::tool::kExitOk) return status;
    const int err = errno;
    orta::tool::PrintError(std::string("cannot write to standard output: ") + strerror(err));
    return orta::tool::kExitFailure;
}

int Run(int argc, char **argv) {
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

}  // namespace

int main(int argc, char **argv) {
    orta::kernel::SetLockWaitNotice(SayWaiting);
    return Finish(Run(argc, argv));
}
