// The message formatter: conversions expand only where the arguments fit them, and anything else in a
// text from the settings file is written as it stands.

#include "host/message_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orta::host::FormatMessageText;
using orta::host::MessageArg;

std::string Format(const char *format, const MessageArg &a = MessageArg(), const MessageArg &b = MessageArg(),
                   size_t size = 256) {
    char out[512];
    memset(out, 'Z', sizeof out);
    FormatMessageText(format, a, b, out, size);
    return out;
}

struct Case {
    const char *format;
    MessageArg first, second;
    const char *expected;
};

TEST(MessageFormat, TableOfCases) {
    const Case cases[] = {
        {"Error opening dictionary file %s", "/d/u.tlx", {}, "Error opening dictionary file /d/u.tlx"},
        {"%s and %s", "a", "b", "a and b"},
        {"%d words, %lu left", int32_t{-3}, uint32_t{4000000000u}, "-3 words, 4000000000 left"},
        {"%u", int32_t{-1}, {}, "4294967295"},
        {"%ld %x %lx", int32_t{-7}, int32_t{255}, "-7 ff %lx"},
        {"[%5d] [%-5d] [%05d] [%+d]", int32_t{42}, int32_t{42}, "[   42] [42   ] [%05d] [%+d]"},
        {"[%8s] [%-8s]", "ab", "cd", "[      ab] [cd      ]"},
        {"[%.2s]", "abcdef", {}, "[ab]"},
        {"[%#x] [%#d]", int32_t{255}, int32_t{3}, "[0xff] [3]"},
        {"%c%c", int32_t{'o'}, int32_t{'k'}, "ok"},
        {"100%% sure", {}, {}, "100% sure"},
        // What does not fit is written as it stands, and the argument waits for a conversion that does.
        {"%d then %s", "text", {}, "%d then text"},
        {"%s %s %s", "one", {}, "one %s %s"},
        {"%n%p%f%hd%*d%i", int32_t{1}, "x", "%n%p%f%hd%*d%i"},
        {"%ls", "x", {}, "%ls"},
        {"%", {}, {}, "%"},
        {"ends with %5", int32_t{1}, {}, "ends with %5"},
        {"%s", MessageArg(static_cast<const char *>(nullptr)), {}, "%s"},
        {"%c", int32_t{0}, {}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.format, c.first, c.second), c.expected) << c.format;
}

TEST(MessageFormat, CutsAtTheBufferSize) {
    const std::string word(300, 'w');
    EXPECT_EQ(Format("%s", word.c_str()), std::string(255, 'w'));
    EXPECT_EQ(Format("%999s|", "x").size(), 255u);  // widths are held at 255 and the result cut
    EXPECT_EQ(Format("%99999999999999999999d", int32_t{1}), std::string(254, ' ') + "1");
    EXPECT_EQ(Format("abcdef", {}, {}, 4), "abc");
    EXPECT_EQ(Format("abc", {}, {}, 1), "");
    char untouched = 'Z';
    FormatMessageText("abc", MessageArg(), MessageArg(), &untouched, 0);
    EXPECT_EQ(untouched, 'Z');
}

}  // namespace
