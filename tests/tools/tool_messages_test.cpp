// What the `orta` tool tells a person when something fails, run as a user runs it: a standard output
// that cannot take the output (a full disk) fails every command; files that cannot be opened are named
// with the system's reason, dictionaries found nowhere with the places searched; and a wait for the
// session lock that another process holds is told once, with the holder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/tmux_pane.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::RunShell;
using orta_test::ShellQuote;
using orta_test::TempDir;
using orta_test::ToolCommand;
using orta_test::ToolRun;
using orta_test::WriteBytes;

using orta_test::Contains;

size_t Count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A user dictionary, a text all of whose words it holds, and a compressed lexicon made from it.
class ToolMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(user_, "#LID 24941\r\nsalt\r\npepper\r\nbread\r\n");
        WriteBytes(text_, "salt\npepper\nbread\n");  // a text, and a word list
        ASSERT_EQ(orta_test::RunTool(dir_, {"mklex", text_, lex_}).status, 0);
    }
    TempDir dir_;
    const std::string user_ = dir_.File("user.dic"), text_ = dir_.File("text.txt"),
                      lex_ = dir_.File("am.lex");
};

// Each command succeeds with its output going to a file, and fails (1, with the reason) when it goes to
// a full disk: output that did not arrive is never a success.
TEST_F(ToolMessagesTest, AFullStandardOutputFailsEveryCommand) {
    const std::string misspelled = dir_.File("misspelled.txt");
    WriteBytes(misspelled, "salt zzq\n");
    const struct {
        std::vector<std::string> args;
        int status;  // with the output going to a file
    } commands[] = {
        {{"--help"}, 0},
        {{"words", "--help"}, 0},
        {{"list", "--help"}, 0},
        {{"suggest", "--help"}, 0},
        {{"check", "--help"}, 0},
        {{"mklex", "--help"}, 0},
        {{"dump", "--help"}, 0},
        {{"pipe", "--help"}, 0},
        {{"words", text_}, 0},
        {{"list", "--lex", user_, misspelled}, 1},  // 1 says that a word was reported
        {{"suggest", "--lex", user_, "braed"}, 0},
        {{"mklex", text_, dir_.File("other.lex")}, 0},
        {{"dump", "--words", lex_}, 0},
        {{"pipe", "-v"}, 0},
        {{"-a", "-d", lex_}, 0},
    };
    for (const auto &c : commands) {
        const std::vector<std::string> &args = c.args;
        SCOPED_TRACE(args[0] + " " + args.back());
        const std::string line = ToolCommand(args) + " <" + ShellQuote(text_);
        const ToolRun fine = RunShell(dir_, line);
        EXPECT_EQ(fine.status, c.status) << fine.err;
        EXPECT_NE(fine.out, "");
        const ToolRun full = RunShell(dir_, line, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_TRUE(Contains(full.err, "No space left on device")) << full.err;
        EXPECT_EQ(Count(full.err, "orta: "), 1u) << full.err;
    }
}

// A file that cannot be opened is named with the system's reason; one that no other user may read is
// tried as another user when the test runs as root, who may read anything.
TEST_F(ToolMessagesTest, FilesThatCannotBeOpenedAreNamedWithTheReason) {
    const std::string locked = dir_.File("locked"), missing = dir_.File("missing.lex");
    WriteBytes(locked, "#LID 24941\r\nsalt\r\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // Another user must reach the files: the folder is open to all.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    std::string asOtherUser;
    if (geteuid() == 0) {
        if (system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root, and no setpriv";
        asOtherUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string denied = "Permission denied", absent = "No such file or directory";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"list", "--lex", locked, text_}, 2, "list: cannot open the dictionary '" + locked + "': " + denied},
        {{"list", "--lex", missing, text_},
         2,
         "list: cannot open the dictionary '" + missing + "': " + absent},
        {{"suggest", "--lex", locked, "braed"},
         2,
         "suggest: cannot open the dictionary '" + locked + "': " + denied},
        {{"pipe", "-d", locked}, 2, "pipe: cannot open the dictionary '" + locked + "': " + denied},
        {{"pipe", "-d", lex_, "-p", locked},
         2,
         "pipe: cannot open the personal dictionary '" + locked + "': " + denied},
        {{"check", "--lex", locked, text_},
         2,
         "check: cannot open the dictionary '" + locked + "': " + denied},
        {{"check", "--settings", locked, text_},
         2,
         "check: cannot read the settings file '" + locked + "': " + denied},
        {{"dump", locked},
         2,
         "dump: cannot open '" + locked + "' as a compressed lexicon: ORTA_ERR_FILE_OPEN (-4): " + denied},
        {{"words", locked}, 1, "words: cannot read '" + locked + "': " + denied},
        {{"list", "--lex", user_, locked}, 2, "list: cannot read '" + locked + "': " + denied},
        {{"mklex", locked, dir_.File("x.lex")}, 2, "mklex: cannot read '" + locked + "': " + denied},
        {{"words", missing}, 1, "words: cannot read '" + missing + "': " + absent},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() - 2]);
        const ToolRun r = RunShell(dir_, asOtherUser + ToolCommand(c.args) + " </dev/null");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(Contains(r.err, "orta: " + c.message)) << r.err;
    }
}

// A dictionary named without a folder and found nowhere: the message says where it was looked for and
// what chose the dictionary folder, for every command that opens dictionaries by name.
TEST_F(ToolMessagesTest, ADictionaryFoundNowhereNamesThePlacesSearched) {
    const std::string empty = dir_.File("empty"), gone = dir_.File("gone");
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = "no file xx in the working directory " + std::string(cwd) + ", nor xx or xx.lex";
    const struct {
        std::string environment;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"",
         {"list", "--dicts", empty, "--lex", "xx", text_},
         here + " in the dictionary folder " + empty + " (from --dicts)"},
        {"ORTA_DICTS=" + ShellQuote(empty) + " ",
         {"suggest", "--lex", "xx", "braed"},
         here + " in the dictionary folder " + empty + " (from $ORTA_DICTS)"},
        {"",
         {"dump", "--dicts", gone, "xx"},
         here + " in the dictionary folder " + gone + " (from --dicts, which does not exist)"},
        {"", {"check", "--dicts", empty, "--lex", "xx", text_}, here + " in the dictionary folder " + empty},
        // The pipe looks for the name and for the code of its language.
        {"",
         {"pipe", "--dicts", empty, "-d", "en_US"},
         "cannot open the dictionary 'en_US': no file en_US or am in the working directory " +
             std::string(cwd) + ", nor en_US, en_US.lex, am or am.lex in the dictionary folder " + empty +
             " (from --dicts)"},
        // Without --lex, the American English dictionary of the folder.
        {"ORTA_DICTS=" + ShellQuote(gone) + " ",
         {"list", text_},
         "cannot open the dictionary 'am': no file am in the working directory " + std::string(cwd) +
             ", nor am or am.lex in the dictionary folder " + gone +
             " (from $ORTA_DICTS, which does not exist)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ToolRun r = RunShell(dir_, c.environment + ToolCommand(c.args) + " </dev/null");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, "orta: " + c.args[0] + ": ")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
}

// Holds a named lock in a process of its own (a real other holder, as another instance would be) from
// its construction until Release().
class LockHolder {
  public:
    explicit LockHolder(const std::string &name) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            orta::kernel::NamedMutex held(name);
            const char ok = held.Lock(orta::kernel::kLockWaitMs) ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char ok = 0;
        held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    void Release() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// Another process holds the session lock: the tool says once that it waits and who holds the lock, and
// goes on when the holder lets go. The holder is a real process holding the real lock, released as soon
// as the notice is seen, so that others that open sessions meanwhile are barely delayed. The pipe says
// nothing: editors read its standard error with its answers, and an unexpected line there ends their
// session.
TEST_F(ToolMessagesTest, AWaitForTheSessionLockIsToldOnceWithItsHolder) {
    const struct {
        std::vector<std::string> args;
        bool told;
        std::string out;
    } cases[] = {
        {{"words", text_}, true, "0\tsalt\n5\tpepper\n12\tbread\n3 words\n"},
        {{"-a", "-d", lex_},
         false,
         "@(#) International Ispell Version 3.1.20 (but really ORTA 0.1)\n*\n\n*\n\n*\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        LockHolder holder("ORTA_Mutex");
        ASSERT_TRUE(holder.held());
        const std::string out = dir_.File("lock.out"), err = dir_.File("lock.err");
        unlink(err.c_str());
        const pid_t tool = fork();
        ASSERT_GE(tool, 0);
        if (tool == 0) {
            const std::string line = ToolCommand(c.args) + " <" + ShellQuote(text_) + " >" + ShellQuote(out) +
                                     " 2>" + ShellQuote(err);
            execl("/bin/bash", "bash", "-c", ("ORTA=" + ShellQuote(ORTA_TOOL_PATH) + "; " + line).c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        const std::string notice =
            "orta: waiting for the lock ORTA_Mutex, held by process " + std::to_string(holder.pid()) + "\n";
        if (c.told) {
            EXPECT_TRUE(orta_test::WaitUntil([&] { return Contains(ReadBytes(err), notice); }))
                << ReadBytes(err);
        } else {
            // Nothing to wait for when nothing is told: time enough to reach the lock, which a run that
            // has not reached it by then passes without showing anything.
            usleep(500 * 1000);
        }
        holder.Release();
        int raw = 0;
        waitpid(tool, &raw, 0);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 0);
        EXPECT_EQ(ReadBytes(err), c.told ? notice : "");
        EXPECT_EQ(ReadBytes(out), c.out);
    }
}

}  // namespace
