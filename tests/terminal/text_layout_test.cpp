// How the terminal lays text out in a control: "&" mnemonics, and the wrapping of labels and of the
// multi-line context pane at line breaks and spaces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_front_end.h"

namespace orta::term {
namespace {

TEST(TerminalTextLayout, MnemonicsAreTakenOutAndTheFirstIsUnderlined) {
    struct Case {
        const char *text;
        const char *shown;
        int underline;
    };
    const std::vector<Case> cases = {
        {"&Ouvrir", "Ouvrir", 0},
        {"Nom du &fichier", "Nom du fichier", 7},
        {"Sel && poivre", "Sel & poivre", -1},
        {"&&&Oui", "&Oui", 1},
        {"fin &", "fin &", -1},
        {"&A &B", "A B", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Label label = ParseMnemonic(c.text);
        EXPECT_EQ(label.text, c.shown);
        EXPECT_EQ(label.underline, c.underline);
    }
}

std::vector<std::string> Lines(const std::string &text, int width) {
    std::vector<std::string> lines;
    for (const TextLine &line : WrapText(text, width))
        lines.push_back(text.substr(line.start, line.length));
    return lines;
}

TEST(TerminalTextLayout, TextWrapsAtSpacesAndLineBreaks) {
    struct Case {
        const char *text;
        int width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", 10, {""}},
        {"sucre", 10, {"sucre"}},
        {"la farine et le sucre", 10, {"la farine", "et le", "sucre"}},
        {"un\r\ndeux\ntrois", 10, {"un", "deux", "trois"}},
        {"fin\r\n", 10, {"fin", ""}},
        {"a\r\n\r\nb", 10, {"a", "", "b"}},
        // A word longer than the line is cut where the line ends.
        {"anticonstitutionnellement", 10, {"anticonsti", "tutionnell", "ement"}},
        {"x y", 0, {"x", "y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

}  // namespace
}  // namespace orta::term
