// Runs the built `orta` tool as a user would, in a shell, and collects its exit status and output.
// Test programs that use it define ORTA_TOOL_PATH (tests/CMakeLists.txt does).
#ifndef ORTA_TESTS_SUPPORT_TOOL_RUN_H
#define ORTA_TESTS_SUPPORT_TOOL_RUN_H

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Standard error without the lines that tell of a wait for a lock: whether the tool meets a lock that
// another process holds for a moment depends on what else runs on the machine, not on the test.
inline std::string WithoutLockWaits(const std::string &err) {
    static const std::string kWait = "orta: waiting for the lock ";
    std::string kept;
    for (size_t begin = 0; begin < err.size();) {
        size_t end = err.find('\n', begin);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(begin, kWait.size(), kWait) != 0) kept.append(err, begin, end - begin);
        begin = end;
    }
    return kept;
}

// Runs a bash command line, where "$ORTA" is the built tool, so that a test can hand it a pipe,
// a FIFO with a writer, a process substitution or a umask. Its standard error is collected (without
// lock waits), and its standard output too unless stdoutPath sends that elsewhere (/dev/full, say), in
// files of dir. The status is the line's.
inline ToolRun RunShell(const TempDir &dir, const std::string &line, const std::string &stdoutPath = "") {
    const std::string out = stdoutPath.empty() ? dir.File("out.txt") : stdoutPath;
    const std::string script = "ORTA=" + ShellQuote(ORTA_TOOL_PATH) + "; { " + line + "\n} >" +
                               ShellQuote(out) + " 2>" + ShellQuote(dir.File("err.txt"));
    unlink(dir.File("out.txt").c_str());
    const int raw = system(("exec bash -c " + ShellQuote(script)).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, stdoutPath.empty() ? ReadBytes(out) : std::string(),
            WithoutLockWaits(ReadBytes(dir.File("err.txt")))};
}

// The tool with arguments, as a shell word list.
inline std::string ToolCommand(const std::vector<std::string> &args) {
    std::string command = "\"$ORTA\"";
    for (const std::string &a : args)
        command += " " + ShellQuote(a);
    return command;
}

// Runs the tool with arguments, standard input from stdinFile (or nothing); environment is put before
// the command ("ORTA_DICTS=... ").
inline ToolRun RunTool(const TempDir &dir, const std::vector<std::string> &args,
                       const std::string &environment = "", const std::string &stdinFile = "/dev/null") {
    return RunShell(dir, environment + ToolCommand(args) + " <" + ShellQuote(stdinFile));
}

}  // namespace orta_test

#endif
