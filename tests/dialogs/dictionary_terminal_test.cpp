// orta-dialogs in a real terminal: a private tmux server runs the dictionary editor, the test types a
// word, presses Add by keyboard, closes the editor and finds the word in the user dictionary file.
// Every wait polls the pane or the file; none asserts a time.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

std::string ShellQuote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The output of a shell command.
std::string Output(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class Tmux {
  public:
    Tmux() : socket_("orta-editor-" + std::to_string(getpid())) {}
    ~Tmux() { Run("kill-server"); }
    int Run(const std::string &args) const {
        return system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string Capture() const { return Output("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"); }
    void Keys(const std::string &keys) const { Run("send-keys -t orta " + keys); }

  private:
    std::string socket_;
};

// Polls until check holds; false when it never did within the attempts (each a short pause).
template <typename Check>
bool WaitFor(Check check, int attempts = 1000) {
    for (int i = 0; i < attempts; ++i) {
        if (check()) return true;
        usleep(20 * 1000);
    }
    return check();
}

TEST(DictionaryTerminalTest, AWordAddedByKeyboardReachesTheFile) {
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    TempDir dir;
    const std::string user = dir.File("user.tlx");
    WriteBytes(user, "#LID 30840\r\nzut\ti\r\n");
    const std::string ini = dir.File("ORTA.INI");
    WriteBytes(ini, "[ORTA User]\nUserLexPath=" + dir.path() + "\nUserLexFiles=user.tlx\n");
    const std::string done = dir.File("done");
    const std::string command = ShellQuote(ORTA_DIALOGS_PATH) + " --settings " + ShellQuote(ini) +
                                " --terminal dictionary 2>" + ShellQuote(dir.File("err.txt")) +
                                "; echo $? >" + ShellQuote(done);

    Tmux tmux;
    ASSERT_EQ(tmux.Run("new-session -d -s orta -x 120 -y 40 " +
                       ShellQuote("env TERM=xterm-256color LANG=C.UTF-8 sh -c " + ShellQuote(command))),
              0);
    ASSERT_TRUE(WaitFor([&] {
        return tmux.Capture().find("Mots :") != std::string::npos || orta_test::Exists(done);
    })) << tmux.Capture();
    if (orta_test::Exists(done) &&
        ReadBytes(dir.File("err.txt")).find("without the terminal") != std::string::npos)
        GTEST_SKIP() << "orta-dialogs was built without the terminal front end";
    ASSERT_NE(tmux.Capture().find("zut"), std::string::npos)
        << tmux.Capture() << ReadBytes(dir.File("err.txt")) << ReadBytes(done);

    // The focus starts in the replacement field; two steps back is the word box (the action box is
    // the last tab stop).
    tmux.Keys("BTab BTab");
    tmux.Keys("-l nutmeg");
    ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("nutmeg") != std::string::npos; }))
        << tmux.Capture();
    // Forward past the action box and the replacement field to Add, and press it.
    tmux.Keys("Tab Tab Tab Enter");
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(user).find("nutmeg") != std::string::npos; }))
        << tmux.Capture() << ReadBytes(user);
    tmux.Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(done).find('\n') != std::string::npos; })) << tmux.Capture();
    EXPECT_EQ(ReadBytes(done), "0\n") << ReadBytes(dir.File("err.txt"));
    const std::string file = ReadBytes(user);
    EXPECT_NE(file.find("nutmeg\ti"), std::string::npos) << orta_test::Show(file);
    EXPECT_NE(file.find("zut\ti"), std::string::npos) << orta_test::Show(file);
}

}  // namespace
