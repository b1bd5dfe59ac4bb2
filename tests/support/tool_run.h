// Runs the built `orta` tool as a user would, in a shell, and collects its exit status and output.
// Test programs that use it define ORTA_TOOL_PATH (tests/CMakeLists.txt does).
#ifndef ORTA_TESTS_SUPPORT_TOOL_RUN_H
#define ORTA_TESTS_SUPPORT_TOOL_RUN_H

#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/log_file.h"

namespace orta_test {

struct ToolRun {
    int status;  // the exit status, -1 when the tool did not exit normally
    std::string out, err;
};

inline std::string ShellQuote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool with arguments in dir, standard input from stdinFile (or nothing); environment is put
// before the command ("ORTA_DICTS=... ").
inline ToolRun RunTool(const TempDir &dir, const std::vector<std::string> &args,
                       const std::string &environment = "", const std::string &stdinFile = "/dev/null") {
    std::string command = environment + ShellQuote(ORTA_TOOL_PATH);
    for (const std::string &a : args)
        command += " " + ShellQuote(a);
    command += " >" + ShellQuote(dir.File("out.txt")) + " 2>" + ShellQuote(dir.File("err.txt")) + " <" +
               ShellQuote(stdinFile);
    const int raw = system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir.File("out.txt")),
            ReadBytes(dir.File("err.txt"))};
}

}  // namespace orta_test

#endif
