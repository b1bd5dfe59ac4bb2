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
#include "support/tmux_pane.h"

namespace {

using orta_test::Pane;
using orta_test::Quote;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WaitUntil;
using orta_test::WriteBytes;

TEST(DictionaryTerminalTest, AWordAddedByKeyboardReachesTheFile) {
    if (!orta_test::HaveTmux()) GTEST_SKIP() << "no tmux";
    TempDir dir;
    const std::string user = dir.File("user.tlx");
    WriteBytes(user, "#LID 30840\r\nzut\ti\r\n");
    const std::string ini = dir.File("ORTA.INI");
    WriteBytes(ini, "[ORTA User]\nUserLexPath=" + dir.path() + "\nUserLexFiles=user.tlx\n");
    const std::string done = dir.File("done");
    const std::string command = Quote(ORTA_DIALOGS_PATH) + " --settings " + Quote(ini) +
                                " --terminal dictionary 2>" + Quote(dir.File("err.txt")) + "; echo $? >" +
                                Quote(done);

    Pane tmux;
    tmux.Start("sh -c " + Quote(command), 120, 40);
    ASSERT_TRUE(WaitUntil([&] {
        return tmux.Capture().text.find("Mots :") != std::string::npos || orta_test::Exists(done);
    })) << tmux.Capture().text;
    if (orta_test::Exists(done) &&
        ReadBytes(dir.File("err.txt")).find("without the terminal") != std::string::npos)
        GTEST_SKIP() << "orta-dialogs was built without the terminal front end";
    ASSERT_NE(tmux.Capture().text.find("zut"), std::string::npos)
        << tmux.Capture().text << ReadBytes(dir.File("err.txt")) << ReadBytes(done);

    // The focus starts in the replacement field; two steps back is the word box (the action box is
    // the last tab stop).
    tmux.Keys("BTab BTab");
    tmux.Type("nutmeg");
    ASSERT_TRUE(WaitUntil([&] { return tmux.Capture().text.find("nutmeg") != std::string::npos; }))
        << tmux.Capture().text;
    // Forward past the action box and the replacement field to Add, and press it.
    tmux.Keys("Tab Tab Tab Enter");
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(user).find("nutmeg") != std::string::npos; }))
        << tmux.Capture().text << ReadBytes(user);
    tmux.Keys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(done).find('\n') != std::string::npos; }))
        << tmux.Capture().text;
    EXPECT_EQ(ReadBytes(done), "0\n") << ReadBytes(dir.File("err.txt"));
    const std::string file = ReadBytes(user);
    EXPECT_NE(file.find("nutmeg\ti"), std::string::npos) << orta_test::Show(file);
    EXPECT_NE(file.find("zut\ti"), std::string::npos) << orta_test::Show(file);
}

}  // namespace
