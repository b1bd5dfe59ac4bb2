// The compressed lexicon reader on small files written by the tests from readable byte fixtures: probe,
// open and its refusals, lookups (exact and through the case patterns), segment decoding and its damage
// checks, loads that fail, the memory budget and its unloading order, the visit for suggestions, the
// checksums of the tables and the segments, and truncation, byte-flip and bit-flip sweeps over a tiny
// valid file.

#include "lexicon/compressed_lexicon.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/orta.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/clex_damage.h"
#include "lexicon/compressed_writer.h"
#include "lexicon/segment_words.h"
#include "support/log_file.h"

namespace {

using orta::CLex;
using orta_test::Be32;
using orta_test::Entry;
using orta_test::Hex;
using orta_test::Index;
using orta_test::Int;
using orta_test::kCabSegment;
using orta_test::kMagicBytes;
using orta_test::LogFile;
using orta_test::Section;
using orta_test::Suffixes;
using orta_test::TempDir;
using orta_test::WorkedExample;
using orta_test::WriteBytes;

// A lookup that finds its word answers with IgnoreAction, whereas CLex_Open, CLex_Probe, loadSeg
// and scanSeg report success as 0. The alias keeps the two conventions apart in the expectations
// below.
constexpr int16_t kFound = IgnoreAction;

// Replaces every "%s" of a log line pattern with the path.
std::string Line(std::string pattern, const std::string &path) {
    // Each pass searches from the start of the pattern again, so the path put in must not itself
    // contain "%s". A pattern without "%s" comes back unchanged.
    for (size_t at; (at = pattern.find("%s")) != std::string::npos;)
        pattern.replace(at, 2, path);
    return pattern;
}

// Visitor for scanSeg. The context must point to a vector of strings; the word is copied into it,
// and the answer 1 lets the scan go on to the next word.
int Collect(void *context, const char *, const char *word) {
    static_cast<std::vector<std::string> *>(context)->push_back(word);
    return 1;
}

// The words of loaded segment i, in order.
std::vector<std::string> SegmentWords(const CLex &lex, uint32_t i) {
    // The segment must have been loaded with loadSeg first. Collect never stops the scan, so the
    // vector gets the whole segment in stored order.
    std::vector<std::string> words;
    orta::scanSeg(&lex, i, "", Collect, &words);
    return words;
}

// A segment counts as loaded when its index entry has a data pointer. Short words have no segment,
// so their entries add nothing here: after reading "cab" from the worked example the count is 1,
// although the index has 2 entries.
uint32_t LoadedSegments(const CLex &lex) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < lex.count; ++i)
        if (lex.index[i].data) ++n;
    return n;
}

// Gives each test a directory of its own, the captured log and the path of the image opened last.
// The log adds up over a test, so a loop that compares exact lines clears it before each case; a
// test that skips this relies on everything before having logged nothing.
class CompressedLexicon : public ::testing::Test {
  protected:
    // Under the default name each call writes over the file of the call before. Tests that need
    // two files side by side must give a name.
    std::string Write(const std::string &bytes, const std::string &name = "lex.clx") {
        const std::string path = dir_.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // Opens bytes written to a file; the result of CLex_Open.
    int16_t OpenBytes(CLex *lex, const std::string &bytes, uint32_t budget = 0) {
        // The path is kept in the fixture because the expected log lines are built from it, and
        // because some tests change the file behind an open record.
        path_ = Write(bytes);
        return orta::CLex_Open(lex, path_.c_str(), budget);
    }

    TempDir dir_;
    LogFile log_;
    std::string path_;
};

// ---- Probe ---------------------------------------------------------------------------------------------

TEST_F(CompressedLexicon, ProbeTellsCompressedFilesFromOthersByTheMagicNumber) {
    // Everything an ordinary lexicon needs except section 1, to show that a missing language is
    // reported as 0 and not as a failure.
    const std::string noLanguage =
        kMagicBytes + Suffixes("", "") + Index(1, Entry("a", 0, 0)) + Section(5, "");
    // The integers in the file are big-endian, so Int(0x616D) is the bytes 00 00 61 6D. The
    // language is a 16-bit value taken from a 32-bit field: 0x12346272 gives 0x6272.
    const struct {
        const char *name;
        std::string bytes;
        int16_t result;
        uint16_t language;
    } cases[] = {
        {"worked example", WorkedExample(), 0, 0x616D},
        {"language after other sections",
         kMagicBytes + Section(9, "xyz") + Suffixes("", "") + Section(1, Int(0x6672)), 0, 0x6672},
        {"only the low 16 bits", kMagicBytes + Section(1, Int(0x12346272)), 0, 0x6272},
        {"no section 1", noLanguage, 0, 0},
        // Damage after the magic number is for the open to report, not a reason to try the text format.
        {"header cut short", kMagicBytes + Hex("00 00 00 01 00 00"), 0, 0},
        {"language cut short", kMagicBytes + Hex("00 00 00 01 00 00 00 04 00 00"), 0, 0},
        {"user dictionary", "#LID 1033\r\nsalt\r\n", ORTA_ERR_LEX_FORMAT, 0},
        {"plain word list", "salt\npepper\n", ORTA_ERR_LEX_FORMAT, 0},
        {"empty file", "", ORTA_ERR_LEX_FORMAT, 0},
        {"magic cut short", Hex("51 00 05"), ORTA_ERR_LEX_FORMAT, 0},
        {"magic in another order", Hex("01 05 00 51") + Section(1, Int(0x616D)), ORTA_ERR_LEX_FORMAT, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        const std::string path = Write(c.bytes);
        // Starting from 0xFFFF shows that the probe itself writes the 0 expected when no language
        // can be read. An untouched variable would fail the comparison.
        uint16_t language = 0xFFFF;
        EXPECT_EQ(orta::CLex_Probe(path.c_str(), &language), c.result);
        if (c.result == 0) {
            EXPECT_EQ(language, c.language);
        }
        // The probe is silent even for a file of another format. The caller may go on to try the
        // text format, so that outcome is no error worth a line.
        EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();
    }
}

TEST_F(CompressedLexicon, ProbeOfWhatCannotBeOpenedIsAFileOpenError) {
    uint16_t language;
    const std::string missing = dir_.File("missing.clx");
    // The directory is a case of its own: on Linux a read-only open of a directory succeeds and
    // only reading from it fails. Both paths must still end in the same code and the same line.
    for (const std::string &path : {missing, dir_.path()}) {
        log_.Clear();
        EXPECT_EQ(orta::CLex_Probe(path.c_str(), &language), ORTA_ERR_FILE_OPEN);
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{path + ": file open failed"});
    }
}

// ---- Open --------------------------------------------------------------------------------------------

TEST_F(CompressedLexicon, OpenReadsOnlyTheTablesAndClosesTheFile) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, WorkedExample()), 0) << log_.Raw();
    EXPECT_EQ(lex.language, 0x616D);
    // Section 2 holds a single number, which is 0 in the worked example. The next test gives it
    // other values to show that it really is read.
    EXPECT_EQ(lex.section2, 0);
    ASSERT_EQ(lex.simple.count, 1u);
    EXPECT_STREQ(lex.simple.At(0), "le");
    EXPECT_EQ(lex.extended.count, 0u);
    ASSERT_EQ(lex.count, 2u);
    // A key takes three bytes in the index whatever the word's length, so the short word "a" is
    // padded with two zeros. The length has to be given to std::string, which would otherwise stop
    // at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(lex.index[0].key), 3), std::string("a\0\0", 3));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(lex.index[1].key), 3), "cab");
    EXPECT_EQ(lex.index[1].size, 12u);
    // The base is the file offset where section 5's payload begins. Segment offsets in the index
    // count from there, and here the payload is the last 12 bytes of the file.
    EXPECT_EQ(lex.base, WorkedExample().size() - 12);
    // No segment has been read yet and the use clock stands at 0: decoding is left to the first
    // lookup that needs a segment.
    EXPECT_EQ(LoadedSegments(lex), 0u);
    EXPECT_EQ(lex.useClock, 0u);
    EXPECT_STREQ(lex.path, path_.c_str());
    EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();
    // The file is closed: this process holds no descriptor on it.
    const std::string fdLink = "/proc/self/fd";
    // Descriptors 0 to 2 are the standard streams. For each higher number Linux offers a link to
    // the open file; readlink fails on a number not in use, and such a number is passed over.
    for (int fd = 3; fd < 256; ++fd) {
        // The array is zeroed and one byte is held back from readlink, because readlink does not
        // put a terminator after the target.
        char target[1024] = {};
        const std::string link = fdLink + "/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            EXPECT_NE(std::string(target), path_);
        }
    }
}

TEST_F(CompressedLexicon, SectionsAreReadTheWayTheWriterMeansThem) {
    const std::string segment = Section(5, kCabSegment);
    const std::string index = Index(2, Entry("a", 0, 0) + Entry("cab", 0, 12));
    // The length of 3 is given explicitly because the zero that ends the suffix belongs to the
    // table and must reach the file.
    const std::string suffixes = Suffixes(std::string("le\0", 3), "");
    // Section 3 with a length field that says nothing true: its inner lengths count.
    std::string suffixesBadLength = suffixes;
    // Bytes 0 to 3 of a section are its number and bytes 4 to 7 its length, so this overwrites
    // only the length and leaves the payload as it was.
    suffixesBadLength.replace(4, 4, Int(0));
    // In the first case section 5 stands before the index, so an index entry cannot be checked
    // against section 5 the moment it is read in every file. In the second the stated lengths are
    // 0 and 100, yet four bytes are read each time, and 0x10007 is cut to its low 16 bits, 7.
    const struct {
        const char *name;
        std::string bytes;
        uint16_t language, section2;
    } cases[] = {
        {"any order, unknown sections skipped",
         kMagicBytes + Section(77, "skip me") + segment + index + Section(2, Int(9)) + suffixes +
             Section(1, Int(0x6672)) + Section(0, ""),
         0x6672, 9},
        {"section 1 and 2 are one integer whatever their length says",
         kMagicBytes + Int(1) + Int(0) + Int(0x6272) + Int(2) + Int(100) + Int(0x10007) + suffixes + index +
             segment,
         0x6272, 7},
        {"section 3 length not used",
         kMagicBytes + Section(1, Int(0x616D)) + suffixesBadLength + index + segment, 0x616D, 0},
        {"no section 1: language 0", kMagicBytes + suffixes + index + segment, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, c.bytes), 0) << log_.Raw();
        EXPECT_EQ(lex.language, c.language);
        EXPECT_EQ(lex.section2, c.section2);
        // "cable" can be spelled only with the suffix "le", so finding it proves that section 3
        // was read properly. "a" is answered from the index alone.
        EXPECT_EQ(orta::CLex_Lookup(&lex, "cable", true), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "a", true), kFound);
    }
    // Without section 3 there are no suffixes, and a segment that uses none still reads.
    CLex lex;
    // The six bytes hold two entries. 00 00 keeps nothing of the word before and ends at once,
    // which is the key itself, "cab"; 00 'in' 00 again keeps nothing and adds "in", which gives
    // "cabin". Neither entry uses a suffix code, so the absent table is never needed.
    ASSERT_EQ(
        OpenBytes(&lex, kMagicBytes + Index(1, Entry("cab", 0, 6)) + Section(5, Hex("00 00 00 'in' 00"))), 0);
    EXPECT_EQ(lex.simple.count + lex.extended.count, 0u);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "cabin", true), kFound);
}

TEST_F(CompressedLexicon, OpenRefusesDamagedTablesWithOneLineAndNothingLeftBehind) {
    // The four parts are sound by themselves. Each case leaves one out, repeats one or replaces
    // one, so that a single rule is broken and the expected line names exactly that rule.
    const std::string lang = Section(1, Int(0x616D));
    const std::string sfx = Suffixes(std::string("le\0", 3), "");
    const std::string idx = Index(2, Entry("a", 0, 0) + Entry("cab", 0, 12));
    const std::string seg = Section(5, kCabSegment);
    // The 1200 bytes are no proper segment, since they do not begin with a count of 0. That does
    // not matter, as the open compares sizes and does not decode.
    const std::string big =
        kMagicBytes + lang + Index(1, Entry("big", 0, 1200)) + Section(5, std::string(1200, 'x'));
    // Some numbers in the messages: an index entry is 11 bytes (3 of key, 4 of offset, 4 of size),
    // so one entry under a count of 2 gives a length of 15 where 26 is due. The wrapped offset
    // 0xFFFFFFFF plus size 2 would be 1 in 32 bits, which looks like a place inside section 5. The
    // checksum section may hold 65535 segment sums, 262144 bytes; one more makes 262148.
    const struct {
        const char *name;
        std::string bytes;
        uint32_t budget;
        int16_t result;
        const char *line;
    } cases[] = {
        {"other magic number", Hex("51 00 05 02") + lang + sfx + idx + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: magic number 0x51000502 != 0x51000501"},
        {"magic number cut short", Hex("51 00"), 0, ORTA_ERR_LEX_FORMAT,
         "error reading magic number from %s"},
        {"empty file", "", 0, ORTA_ERR_LEX_FORMAT, "error reading magic number from %s"},
        {"no section 5", kMagicBytes + lang + sfx + idx, 0, ORTA_ERR_LEX_FORMAT,
         "%s invalid compressed lexicon"},
        {"no section 4", kMagicBytes + lang + sfx + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s invalid compressed lexicon"},
        {"index count 0", kMagicBytes + lang + sfx + Index(0, "") + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s invalid compressed lexicon"},
        {"section length cut short", kMagicBytes + lang + sfx + idx + seg + Hex("00 00 00 07 00 00"), 0,
         ORTA_ERR_LEX_FORMAT, "%s: error reading section length"},
        {"index length against its count", kMagicBytes + lang + sfx + Index(2, Entry("a", 0, 0)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: index length 15 != 4 + 11 x 2"},
        {"index too short for its count", kMagicBytes + lang + sfx + Section(4, Hex("00 00")) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: index length 2 holds no count"},
        {"index count above 65535", kMagicBytes + lang + sfx + Index(65536, Entry("a", 0, 0)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: index count 65536 > 65535"},
        {"keys out of order",
         kMagicBytes + lang + sfx + Index(2, Entry("cab", 0, 12) + Entry("a", 0, 0)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: index key 1 is out of order"},
        {"key repeated", kMagicBytes + lang + sfx + Index(2, Entry("cab", 0, 12) + Entry("cab", 0, 12)) + seg,
         0, ORTA_ERR_LEX_FORMAT, "%s: index key 1 is out of order"},
        {"key with a control byte",
         kMagicBytes + lang + sfx +
             Index(1, Entry("c\x01"
                            "b",
                            0, 12)) +
             seg,
         0, ORTA_ERR_LEX_FORMAT, "%s: index key 0 is not a word"},
        {"key with a zero inside",
         kMagicBytes + lang + sfx + Index(1, Entry(std::string("c\0b", 3), 0, 12)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: index key 0 is not a word"},
        {"empty key", kMagicBytes + lang + sfx + Index(1, Entry("", 0, 0)) + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: index key 0 is not a word"},
        {"short word with a segment", kMagicBytes + lang + sfx + Index(1, Entry("a", 0, 12)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: short word 0 has a segment"},
        {"segment beyond section 5",
         kMagicBytes + lang + sfx + Index(2, Entry("a", 0, 0) + Entry("cab", 1, 12)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: segment 1 lies outside section 5"},
        {"segment offset wrapping round",
         kMagicBytes + lang + sfx + Index(1, Entry("cab", 0xFFFFFFFF, 2)) + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: segment 0 lies outside section 5"},
        {"section 5 longer than the file", kMagicBytes + lang + sfx + idx + Int(5) + Int(13) + kCabSegment, 0,
         ORTA_ERR_LEX_FORMAT, "%s: section 5 runs past the end of the file"},
        {"second index", kMagicBytes + lang + sfx + idx + idx + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: section 4 occurs twice"},
        {"second suffix section", kMagicBytes + lang + sfx + sfx + idx + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: section 3 occurs twice"},
        {"second segment section", kMagicBytes + lang + sfx + idx + seg + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: section 5 occurs twice"},
        {"suffix with a control byte",
         kMagicBytes + lang +
             Suffixes(std::string("l\x05"
                                  "e\0",
                                  4),
                      "") +
             idx + seg,
         0, ORTA_ERR_LEX_FORMAT, "%s: suffix table holds byte 0x05"},
        {"language cut short", kMagicBytes + Hex("00 00 00 01 00 00 00 04 00 00"), 0, ORTA_ERR_FILE_READ,
         "%s: read error"},
        {"suffix table cut short", kMagicBytes + lang + Hex("00 00 00 03 00 00 00 0B 00 00 00 03 'l'"), 0,
         ORTA_ERR_FILE_READ, "%s: read error"},
        {"index cut short", kMagicBytes + lang + sfx + idx.substr(0, idx.size() - 5), 0, ORTA_ERR_FILE_READ,
         "%s: read error"},
        {"segment larger than the budget", big, 1000, ORTA_ERR_NO_MEMORY,
         "%s: segment size 1200 > budget 1000"},
        // Checksums that cannot be those of the index.
        {"checksum section of 3 bytes", kMagicBytes + lang + sfx + idx + Section(6, "abc") + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: checksum section length 3 is not 4 + 4 x an index count"},
        {"empty checksum section", kMagicBytes + lang + sfx + idx + Section(6, "") + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: checksum section length 0 is not 4 + 4 x an index count"},
        {"more checksums than an index can have",
         kMagicBytes + lang + sfx + idx + Section(6, std::string(4 + 4 * 65536, '\0')) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: checksum section length 262148 is not 4 + 4 x an index count"},
        {"a checksum too few, before the index",
         kMagicBytes + lang + sfx + Section(6, Int(0) + Int(0)) + idx + seg, 0, ORTA_ERR_LEX_FORMAT,
         "%s: segment checksums 1 != index entries 2"},
        {"a checksum too many",
         kMagicBytes + lang + sfx + idx + Section(6, Int(0) + Int(0) + Int(0) + Int(0)) + seg, 0,
         ORTA_ERR_LEX_FORMAT, "%s: segment checksums 3 != index entries 2"},
        {"second checksum section",
         orta_test::WithChecksums(WorkedExample()) + orta_test::ChecksumSection(WorkedExample()), 0,
         ORTA_ERR_LEX_FORMAT, "%s: section 6 occurs twice"},
        {"checksum section cut short", kMagicBytes + lang + sfx + idx + seg + Int(6) + Int(12) + Int(0), 0,
         ORTA_ERR_FILE_READ, "%s: read error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        CLex lex;
        EXPECT_EQ(OpenBytes(&lex, c.bytes, c.budget), c.result);
        // The whole log is compared, so a second line for the same refusal fails the test just as
        // a missing one does.
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{Line(c.line, path_)});
        // A refused open must leave the record as if it had never been used: no index, no
        // suffixes, no checksums and an empty path. A lookup in it then answers "not found" and
        // does not reach for tables that are gone.
        EXPECT_EQ(lex.index, nullptr);
        EXPECT_EQ(lex.count, 0u);
        EXPECT_EQ(lex.simple.bytes, nullptr);
        EXPECT_EQ(lex.checksums, nullptr);
        EXPECT_EQ(lex.path[0], '\0');
        EXPECT_EQ(orta::CLex_Lookup(&lex, "cab", true), ORTA_ERR_NOT_FOUND);
    }
}

TEST_F(CompressedLexicon, ABudgetAsLargeAsTheLargestSegmentOrNoBudgetOpens) {
    const std::string big =
        kMagicBytes + Index(1, Entry("big", 0, 1200)) + Section(5, std::string(1200, 'x'));
    // A budget of 0 means no limit; 1200 is exactly the size of the one segment and must still be
    // accepted. As nothing is loaded at open, the whole budget remains.
    for (uint32_t budget : {0u, 1200u, 5000u}) {
        CLex lex;
        EXPECT_EQ(OpenBytes(&lex, big, budget), 0) << budget;
        EXPECT_EQ(lex.budget, budget);
        EXPECT_EQ(lex.remaining, budget);
    }
}

TEST_F(CompressedLexicon, AFileOfMoreSectionsThanAnyDictionaryHasIsRefused) {
    // The worked example has five sections; unknown ones are skipped up to 4096 sections in all.
    std::string sections = WorkedExample();
    // 5 sections of the worked example and 4091 empty ones make 4096, the largest number accepted.
    for (int i = 0; i < 4091; ++i)
        sections += Section(9, "");
    CLex lex;
    EXPECT_EQ(OpenBytes(&lex, sections), 0) << log_.Raw();
    uint16_t language = 0;
    EXPECT_EQ(orta::CLex_Probe(path_.c_str(), &language), 0);
    EXPECT_EQ(language, 0x616D);

    // This is section 4097. It carries no data at all, so only the count can be the reason for the
    // refusal.
    sections += Section(9, "");
    EXPECT_EQ(OpenBytes(&lex, sections), ORTA_ERR_LEX_FORMAT);
    // The log was not cleared in this test. The single line also shows that the two opens and
    // probes before it, which succeeded, wrote nothing.
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{path_ + ": more than 4096 sections"});
    // The probe stops looking there; the open says why the file is refused.
    const std::string noLanguageFirst = kMagicBytes + [] {
        std::string many;
        for (int i = 0; i < 4096; ++i)
            many += Section(9, "");
        return many;
    }() + Section(1, Int(0x6672));
    const std::string path = Write(noLanguageFirst, "late.clx");
    language = 0xFFFF;
    EXPECT_EQ(orta::CLex_Probe(path.c_str(), &language), 0);
    EXPECT_EQ(language, 0);
}

TEST_F(CompressedLexicon, OpenOfWhatCannotBeOpenedIsAFileOpenError) {
    const std::string missing = dir_.File("missing.clx");
    // Segment loads reopen the file by its path, so a path that does not fit is refused, not cut.
    const std::string tooLong = dir_.path() + "/" + std::string(600, 'x');
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {missing, "file open(" + missing + ") failed"},
        {dir_.path(), "file open(" + dir_.path() + ") failed"},
        {tooLong, "file open(" + tooLong + ") failed: path longer than 515 bytes"},
    };
    for (const auto &c : cases) {
        log_.Clear();
        CLex lex;
        EXPECT_EQ(orta::CLex_Open(&lex, c.path.c_str(), 0), ORTA_ERR_FILE_OPEN);
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(CompressedLexicon, ARecordCanBeClosedTwiceAndOpenedAgain) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, WorkedExample()), 0);
    ASSERT_EQ(orta::CLex_Lookup(&lex, "cable", true), kFound);
    orta::CLex_Close(&lex);
    // The second close finds a record that is already empty and must not release anything again.
    orta::CLex_Close(&lex);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "cable", true), ORTA_ERR_NOT_FOUND);
    // Opening an open record first lets go of what it held.
    ASSERT_EQ(OpenBytes(&lex, WorkedExample()), 0);
    ASSERT_EQ(orta::CLex_Lookup(&lex, "cable", true), kFound);
    // The file has a short word only and an empty section 5, which is allowed: the section has to
    // be present but need not contain a segment.
    const std::string other =
        kMagicBytes + Section(1, Int(0x6672)) + Index(1, Entry("ou", 0, 0)) + Section(5, "");
    ASSERT_EQ(OpenBytes(&lex, other), 0);
    EXPECT_EQ(lex.language, 0x6672);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "ou", true), kFound);
    // "cable" was loaded from the previous file. Not finding it shows that neither the old index
    // nor the old segment survived the second open.
    EXPECT_EQ(orta::CLex_Lookup(&lex, "cable", true), ORTA_ERR_NOT_FOUND);
}

// ---- Lookup ------------------------------------------------------------------------------------------

// "a" and "an" as short words; segment "cab" of the worked example; segment "par" holding "paris";
// segment "\xE9" "co" holding "\xE9" "cole" (école).
std::string LookupFixture() {
    // The segments are 12, 4 and 4 bytes long, which gives the offsets 0, 12 and 16 in the index
    // and 20 bytes in section 5. Whoever changes one must change the entries after it too.
    const std::string cab = kCabSegment, par = Hex("00 'is' 00"), eco = Hex("00 'le' 00");
    // The keys must rise as unsigned bytes: 0xE9 comes after 'p', though it would be negative as a
    // signed char. The literal is split after \xE9 because a hex escape would take the following
    // 'c' for another digit.
    return kMagicBytes + Section(1, Int(0x616D)) + Suffixes(std::string("le\0", 3), "") +
           Index(5, Entry("a", 0, 0) + Entry("an", 0, 0) + Entry("cab", 0, 12) + Entry("par", 12, 4) +
                        Entry("\xE9"
                              "co",
                              16, 4)) +
           Section(5, cab + par + eco);
}

TEST_F(CompressedLexicon, LookupFindsEveryWordAndOnlyThoseExactlyOrThroughTheCasePatterns) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, LookupFixture()), 0) << log_.Raw();
    // The words are picked for where the search ends: on a hit, on a word that sorts after the one
    // sought, at the end of the segment, or in the index when no key fits. "cabi" is the start of
    // two stored words and still no word. The case-insensitive rows fold accented capitals to
    // accented small letters, never to the bare letter.
    const struct {
        const char *word;
        bool caseSensitive;
        int16_t result;
    } cases[] = {
        {"cab", true, kFound},
        {"cabin", true, kFound},
        {"cabinet", true, kFound},
        {"cable", true, kFound},
        {"cabbage", true, ORTA_ERR_NOT_FOUND},  // stops at cabin, which sorts after it
        {"cabinets", true, ORTA_ERR_NOT_FOUND},
        {"cabi", true, ORTA_ERR_NOT_FOUND},
        {"cabz", true, ORTA_ERR_NOT_FOUND},  // after the last word
        {"caa", true, ORTA_ERR_NOT_FOUND},   // no such segment
        {"ca", true, ORTA_ERR_NOT_FOUND},    // no such short word
        {"a", true, kFound},
        {"an", true, kFound},
        {"", true, ORTA_ERR_NOT_FOUND},
        {"", false, ORTA_ERR_NOT_FOUND},
        {"Paris", true, ORTA_ERR_NOT_FOUND},
        {"PARIS", false, kFound},
        {"Paris", false, kFound},
        {"pARiS", false, kFound},
        {"PARISH", false, ORTA_ERR_NOT_FOUND},
        {"CABINET", false, kFound},
        {"Cable", false, kFound},
        {"CABBAGE", false, ORTA_ERR_NOT_FOUND},
        {"A", false, kFound},
        {"AN", false, kFound},
        {"A", true, ORTA_ERR_NOT_FOUND},
        {"\xE9"
         "cole",
         true, kFound},
        {"\xC9"
         "cole",
         true, ORTA_ERR_NOT_FOUND},  // an accented capital is another byte
        {"\xC9"
         "COLE",
         false, kFound},
        {"\xC9"
         "cole",
         false, kFound},
        {"ecole", false, ORTA_ERR_NOT_FOUND},  // the accent is not a case
    };
    for (const auto &c : cases) {
        EXPECT_EQ(orta::CLex_Lookup(&lex, c.word, c.caseSensitive), c.result)
            << "'" << c.word << "' case-sensitive " << c.caseSensitive;
    }
    // A word that is not found is an ordinary answer and leaves no line in the log.
    EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();
}

TEST_F(CompressedLexicon, ShortWordsAreFoundWithoutLoadingAnySegment) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, LookupFixture()), 0);
    // These spellings need the case patterns, and even so each of them must be settled in the
    // index.
    for (const char *w : {"a", "an", "A", "An", "aN"})
        EXPECT_EQ(orta::CLex_Lookup(&lex, w, false), kFound) << w;
    EXPECT_EQ(orta::CLex_Lookup(&lex, "an", true), kFound);
    EXPECT_EQ(LoadedSegments(lex), 0u);
    // The clock counts uses of segments, so a lookup that ends at a short word leaves it alone.
    EXPECT_EQ(lex.useClock, 0u);
}

TEST_F(CompressedLexicon, TheFourWordSegmentDecodesBackToItsWords) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, WorkedExample()), 0);
    // Entry 0 is the short word "a", so the segment with the four words is entry 1.
    ASSERT_EQ(orta::loadSeg(&lex, 1), 0);
    EXPECT_EQ(SegmentWords(lex, 1), (std::vector<std::string>{"cab", "cabin", "cabinet", "cable"}));
    EXPECT_EQ(lex.index[1].wordCount, 4u);
    // A short-word entry has nothing to load.
    EXPECT_EQ(orta::loadSeg(&lex, 0), ORTA_ERR_NOT_FOUND);
    // The index has 2 entries, so 2 is the first number beyond it. It is refused with the same
    // code as an entry without a segment.
    EXPECT_EQ(orta::loadSeg(&lex, 2), ORTA_ERR_NOT_FOUND);
}

TEST_F(CompressedLexicon, ScanVisitorAnswersStopTheScan) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, WorkedExample()), 0);
    ASSERT_EQ(orta::loadSeg(&lex, 1), 0);
    // The visitor is a plain function pointer and cannot capture anything, so what it needs and
    // what it has seen travel through the context pointer.
    struct Seen {
        std::vector<std::string> words;
        std::string stopAt;
        int answer;
    };
    auto visitor = [](void *context, const char *, const char *word) {
        Seen *seen = static_cast<Seen *>(context);
        seen->words.push_back(word);
        return seen->stopAt == word ? seen->answer : 1;
    };
    // The visitor's answer steers the scan: 1 goes on, 0 means that the word was found and makes
    // scanSeg return 0, and a negative answer ends the scan as "not found". In both stopping cases
    // the word that stopped the scan is the last one seen.
    Seen found{{}, "cabin", 0};
    EXPECT_EQ(orta::scanSeg(&lex, 1, "x", visitor, &found), 0);
    EXPECT_EQ(found.words, (std::vector<std::string>{"cab", "cabin"}));
    Seen stopped{{}, "cabinet", -1};
    EXPECT_EQ(orta::scanSeg(&lex, 1, "x", visitor, &stopped), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(stopped.words, (std::vector<std::string>{"cab", "cabin", "cabinet"}));
    // No word equals the empty stop word, so the visitor answers 1 throughout and the scan runs to
    // its end, which also counts as "not found".
    Seen all{{}, "", 0};
    EXPECT_EQ(orta::scanSeg(&lex, 1, "x", visitor, &all), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(all.words.size(), 4u);
}

// Segments of 1 to 40 words, so that every position around the checkpoints (every 16th word) is looked
// up, together with the words just before, between and after them.
TEST_F(CompressedLexicon, LookupFindsEveryPositionAroundTheCheckpoints) {
    // The sizes stand on both sides of 16 and 32: 16 words need one checkpoint, 17 need a second.
    // With 15, 16 and 17 the last word falls just before, on and just after the edge of a block.
    for (int n : {1, 2, 15, 16, 17, 31, 32, 33, 40}) {
        SCOPED_TRACE(n);
        std::vector<std::string> words;
        // The numbers are even so that gaps remain for the misses. The list is not in byte order:
        // i = 5 gives "keyb10", which sorts before "keyb2". BuildCLex therefore has to put the
        // words in order itself.
        for (int i = 0; i < n; ++i)
            words.push_back("key" + std::string(1, static_cast<char>('b' + i / 10 * 2)) +
                            std::to_string(i % 10 * 2));
        std::string image, error;
        ASSERT_TRUE(orta::BuildCLex(words, {}, &image, nullptr, &error)) << error;
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, image), 0);
        // For "keyb10" the misses are "keyb10x", "keyb11" and "keyb1": just after the word, beside
        // it and shorter than it.
        for (const std::string &w : words) {
            EXPECT_EQ(orta::CLex_Lookup(&lex, w.c_str(), true), kFound) << w;
            for (const std::string &miss :
                 {w + "x", w.substr(0, w.size() - 1) + "1", w.substr(0, w.size() - 1)})
                if (std::find(words.begin(), words.end(), miss) == words.end()) {
                    EXPECT_EQ(orta::CLex_Lookup(&lex, miss.c_str(), true), ORTA_ERR_NOT_FOUND) << miss;
                }
        }
        // "keya" sorts before the first word and "keyz" after the last, so both ends of the
        // segment are tried as well.
        EXPECT_EQ(orta::CLex_Lookup(&lex, "keya", true), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "keyz", true), ORTA_ERR_NOT_FOUND);
        ASSERT_EQ(lex.count, 1u);
        // One checkpoint for every 16 words begun: 16 words give 31 / 16 = 1, 17 give 32 / 16 = 2
        // and 40 give 55 / 16 = 3. The count check above it makes sure that all words really share
        // one segment.
        EXPECT_EQ(lex.index[0].checkpointCount, static_cast<uint32_t>((n + 15) / 16));
    }
}

// ---- Damaged segments ----------------------------------------------------------------------------------

TEST_F(CompressedLexicon, ADamagedSegmentFailsItsLoadAndTheLookupReturnsTheCode) {
    // The limit of 63 bytes includes the three of the key: "cab" and 61 letters make 64, one too
    // many. "cab", 59 letters and the suffix "le" make 64 as well, so the suffix alone carries the
    // word over.
    const std::string x59(59, 'x'), x60(60, 'x'), x61(61, 'x');
    // An entry is a count of bytes kept from the previous word, letters, and then an end byte or a
    // suffix code. The count leaves the key out: after "cabin" at most 2 bytes can be kept, so 3
    // is damage. The table holds one simple suffix, reached by code 2; code 3 has nothing behind
    // it.
    const struct {
        const char *name;
        std::string segment;
        const char *probe;  // a word that would be in the segment
    } cases[] = {
        {"first count not 0", Hex("01 00"), "cab"},
        {"count beyond the previous word", Hex("00 'in' 00  03 'x' 00"), "cabinx"},
        {"simple code without a suffix", Hex("00 03"), "cab"},
        {"extended index beyond the table", Hex("00 01 00"), "cab"},
        {"extended code cut off", Hex("00 'in' 01"), "cabin"},
        {"no terminator", Hex("00 'in'"), "cabin"},
        {"a count and nothing else", Hex("00"), "cab"},
        {"second entry cut off", Hex("00 00 00 'in'"), "cab"},
        {"word over 63 bytes", Hex("00") + x61 + Hex("00"), "cab"},
        {"suffix takes the word over 63 bytes", Hex("00") + x59 + Hex("02"), "cab"},
        {"words out of order", Hex("00 'in' 00  00 'a' 00"), "cabin"},
        {"word repeated", Hex("00 00  00 00"), "cab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            kMagicBytes + Suffixes(std::string("le\0", 3), "") +
            Index(2, Entry("a", 0, 0) + Entry("cab", 0, static_cast<uint32_t>(c.segment.size()))) +
            Section(5, c.segment);
        CLex lex;
        // The open must succeed here. It checks where a segment lies, not what is in it, so this
        // damage comes to light only at the first lookup.
        ASSERT_EQ(OpenBytes(&lex, file), 0) << log_.Raw();
        log_.Clear();
        // The caller gets the format error and not "not found": a word in a segment that cannot be
        // read is neither known nor unknown.
        EXPECT_EQ(orta::CLex_Lookup(&lex, c.probe, true), ORTA_ERR_LEX_FORMAT);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "CAB", false), ORTA_ERR_LEX_FORMAT);
        // A failed load must leave nothing half decoded behind, or the next lookup would take the
        // entry for a loaded segment.
        EXPECT_EQ(lex.index[1].data, nullptr);
        EXPECT_EQ(lex.index[1].checkpoints, nullptr);
        const std::string line = "loadSeg: damaged segment 1 in " + path_;
        // One line for each of the two lookups. Since the failure is not remembered, the second
        // lookup tries the load again and reports it again.
        EXPECT_EQ(log_.Lines(), (std::vector<std::string>{line, line}));
        // The short word is still there.
        EXPECT_EQ(orta::CLex_Lookup(&lex, "a", true), kFound);
    }
    // The limits themselves are fine: a 63-byte word, literal or through a suffix.
    for (const std::string &segment : {Hex("00") + x60 + Hex("00"), Hex("00") + x59.substr(1) + Hex("02")}) {
        const std::string file = kMagicBytes + Suffixes(std::string("le\0", 3), "") +
                                 Index(1, Entry("cab", 0, static_cast<uint32_t>(segment.size()))) +
                                 Section(5, segment);
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, file), 0);
        const std::string word = segment.back() == 0 ? "cab" + x60 : "cab" + x59.substr(1) + "le";
        ASSERT_EQ(word.size(), 63u);
        EXPECT_EQ(orta::CLex_Lookup(&lex, word.c_str(), true), kFound);
    }
}

TEST_F(CompressedLexicon, ALoadFromAFileThatIsGoneOrChangedFails) {
    const std::string name = "lex.clx";
    // The changes are lambdas without captures, kept as function pointers. They return void, which
    // the ASSERT macros inside them require.
    const struct {
        const char *name;
        int16_t result;
        const char *line;
        void (*change)(const std::string &path);
    } cases[] = {
        {"removed", ORTA_ERR_FILE_CREATE, "loadSeg: error opening %s",
         [](const std::string &p) { ASSERT_EQ(unlink(p.c_str()), 0); }},
        {"replaced by a rebuilt file", ORTA_ERR_LEX_FORMAT, "loadSeg: %s is not the file that was opened",
         [](const std::string &p) {
             // Writing a second file and renaming it over the first puts another file under the
             // same path. A descriptor opened earlier would still read the old contents, so the
             // refusal has to come from comparing the files and not from a failed read.
             WriteBytes(p + ".new", WorkedExample());
             ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
         }},
        {"cut short in place", ORTA_ERR_LEX_FORMAT, "loadSeg: %s is not the file that was opened",
         [](const std::string &p) { ASSERT_EQ(truncate(p.c_str(), 40), 0); }},
    };
    // The file read by a first load stays open for the next ones: a change after it is refused the same.
    for (const auto &c : cases) {
        for (const bool loadedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (loadedBefore ? ", after a first load" : ""));
            CLex lex;
            // Each round writes the fixture afresh, which also brings back a file that the
            // previous round removed, replaced or cut.
            ASSERT_EQ(OpenBytes(&lex, LookupFixture()), 0);
            if (loadedBefore) {
                // The first load takes the segment with the accented word. The two lookups after
                // the change want other segments, so both have to go to the file again.
                ASSERT_EQ(orta::CLex_Lookup(&lex, "\xE9" "cole", true), kFound);
            }
            c.change(path_);
            log_.Clear();
            EXPECT_EQ(orta::CLex_Lookup(&lex, "cable", true), c.result);
            EXPECT_EQ(orta::CLex_Lookup(&lex, "PARIS", false), c.result);
            // A segment that was loaded before the change stays in memory; only new loads are
            // refused.
            EXPECT_EQ(LoadedSegments(lex), loadedBefore ? 1u : 0u);
            EXPECT_EQ(log_.Lines(), (std::vector<std::string>{Line(c.line, path_), Line(c.line, path_)}));
            EXPECT_EQ(orta::CLex_Lookup(&lex, "an", true), kFound);  // the index is still in memory
        }
    }
}

// ---- Budget --------------------------------------------------------------------------------------------

// Segments "aaa", "bbb", "ccc" and "ddd" of 2, 4, 4 and 6 bytes.
std::string BudgetFixture() {
    // The first entry is the bare key; the others add letters to it, so the words are "aaa",
    // "bbbbb", "ccccc" and "ddddddd". The sizes of 2, 4, 4 and 6 bytes give the offsets 0, 2, 6
    // and 10.
    const std::string a = Hex("00 00"), b = Hex("00 'bb' 00"), c = Hex("00 'cc' 00"), d = Hex("00 'dddd' 00");
    return kMagicBytes + Section(1, Int(0x616D)) +
           Index(4, Entry("aaa", 0, 2) + Entry("bbb", 2, 4) + Entry("ccc", 6, 4) + Entry("ddd", 10, 6)) +
           Section(5, a + b + c + d);
}

// Gives the first key letter of each loaded segment in index order, not in order of use: "ab" does
// not say which of the two was used last.
std::string Loaded(const CLex &lex) {
    std::string keys;
    for (uint32_t i = 0; i < lex.count; ++i)
        if (lex.index[i].data) keys += static_cast<char>(lex.index[i].key[0]);
    return keys;
}

TEST_F(CompressedLexicon, WithABudgetTheSegmentUsedLongestAgoIsUnloadedFirst) {
    CLex lex;
    // With 8 bytes, "aaa" leaves 6 and "bbb" leaves 2. "ccc" needs 4, so "bbb" goes, 6 are free
    // and 2 remain. "ddd" needs 6: dropping "aaa" frees only 4 in all, so "ccc" must go too, and 8
    // - 6 leaves 2 again.
    ASSERT_EQ(OpenBytes(&lex, BudgetFixture(), 8), 0);
    const struct {
        const char *word;
        const char *loaded;  // first key letters of the loaded segments afterwards
        uint32_t remaining;
    } steps[] = {
        {"aaa", "a", 6},     {"bbbbb", "ab", 2}, {"aaa", "ab", 2},  // a use: "aaa" is now the more recent
        {"cbb", "ab", 2},                       // a miss without a segment is no use of any
        {"ccccc", "ac", 2},                     // "bbb" was used longest ago; once it is gone there is room
        {"ddddddd", "d", 2},                    // 6 bytes: both others go, the older first
        {"ddddddd", "d", 2}, {"aaa", "ad", 0},  // fits exactly
        {"bbbbb", "ab", 2},                     // "ddd" goes although it is larger: it was used longer ago
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.word);
        EXPECT_EQ(orta::CLex_Lookup(&lex, s.word, true),
                  strcmp(s.word, "cbb") == 0 ? ORTA_ERR_NOT_FOUND : kFound);
        EXPECT_EQ(Loaded(lex), s.loaded);
        EXPECT_EQ(lex.remaining, s.remaining);
    }
    // Each lookup that reached a segment counted one use.
    EXPECT_EQ(lex.useClock, 8u);
}

TEST_F(CompressedLexicon, WithoutABudgetEverySegmentStaysLoaded) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, BudgetFixture(), 0), 0);
    for (const char *w : {"aaa", "bbbbb", "ccccc", "ddddddd", "aaa"})
        EXPECT_EQ(orta::CLex_Lookup(&lex, w, true), kFound) << w;
    EXPECT_EQ(Loaded(lex), "abcd");
    // Without a limit the remaining amount stays 0 and says nothing about free room. Code that
    // reads it must look at the budget first.
    EXPECT_EQ(lex.remaining, 0u);
}

TEST_F(CompressedLexicon, ASegmentAsLargeAsTheBudgetTakesItAll) {
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, BudgetFixture(), 6), 0);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "bbbbb", true), kFound);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "aaa", true), kFound);
    // "bbb" and "aaa" together fill the 6 bytes, so both have to be unloaded before "ddd" fits,
    // and nothing is left over.
    EXPECT_EQ(orta::CLex_Lookup(&lex, "ddddddd", true), kFound);
    EXPECT_EQ(Loaded(lex), "d");
    EXPECT_EQ(lex.remaining, 0u);
}

// ---- Visit for suggestions ------------------------------------------------------------------------------

// A score for the tests: the share of the longer word's bytes that the two have in common at the start.
int PrefixScore(const char *word, const char *candidate) {
    // Worked numbers: "cabinet" and "cab" share 3 bytes of 7, 300 / 7 = 42; "cabin" gives 500 / 7
    // = 71. The division rounds down, and the lower bound of 1 avoids dividing by zero for two
    // empty words.
    const size_t a = strlen(word), b = strlen(candidate);
    size_t common = 0;
    while (common < a && common < b && word[common] == candidate[common])
        ++common;
    return static_cast<int>(common * 100 / std::max<size_t>(1, std::max(a, b)));
}

// Keeps every offer with its score in the order it arrives, so a test can compare both the choice
// and the order. The word is copied into a string and does not depend on the caller's buffer
// afterwards.
struct Offers : orta::CLexCandidates {
    std::vector<std::pair<std::string, int>> got;
    void Offer(const char *word, int score) override { got.emplace_back(word, score); }
};

TEST_F(CompressedLexicon, VisitOffersShortWordsAndTheWordsOfSegmentsThatPassThePreTest) {
    using Got = std::vector<std::pair<std::string, int>>;
    // The pre-test scores the first three bytes of the word against the key and wants at least 100
    // - depth. For "cax" and "cab" that is 66: depth 33 asks for 67 and fails, depth 34 asks for
    // 66 and passes. In the last row three segments are loaded but only "paris" is offered, since
    // the other words score 0.
    const struct {
        const char *word;
        int depth;
        Got offers;
        const char *loaded;
    } cases[] = {
        // "cab" scores 100 against the key: its segment is searched even at depth 0.
        {"cabinet", 0, {{"cab", 42}, {"cabin", 71}, {"cabinet", 100}, {"cable", 42}}, "c"},
        // "cax" has 2 of 3 key bytes: 66, which needs depth 34 or more.
        {"caxinet", 33, {}, ""},
        {"caxinet", 34, {{"cab", 28}, {"cabin", 28}, {"cabinet", 28}, {"cable", 28}}, "c"},
        // Short words are always scored; "pa" scores 66 against "par" and stays below 100 - 0.
        {"an", 0, {{"a", 50}, {"an", 100}}, ""},
        {"pa", 0, {}, ""},
        {"pa", 100, {{"paris", 40}}, "cp\xE9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " depth " + std::to_string(c.depth));
        // A new record for each case, so that the loaded segments are those of this visit and not
        // of an earlier one.
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, LookupFixture()), 0);
        Offers offers;
        orta::CLex_Visit(&lex, c.word, c.depth, PrefixScore, &offers);
        EXPECT_EQ(offers.got, c.offers);
        std::string loaded;
        for (uint32_t i = 0; i < lex.count; ++i)
            if (lex.index[i].data) loaded += reinterpret_cast<const char *>(lex.index[i].key)[0];
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST_F(CompressedLexicon, VisitPassesOverASegmentThatCannotBeLoaded) {
    // The segment of "bad" begins with a count of 1, although there is no earlier word to keep a
    // byte from. The one of "cab" is the bare key.
    const std::string file = kMagicBytes +
                             Index(3, Entry("a", 0, 0) + Entry("bad", 0, 2) + Entry("cab", 2, 2)) +
                             Section(5, Hex("01 00  00 00"));
    CLex lex;
    ASSERT_EQ(OpenBytes(&lex, file), 0);
    Offers offers;
    // The constant score of 7 leaves only depth and damage to decide: at depth 100 the pre-test
    // asks for 0, so each segment is tried and the broken one is the only one missing from the
    // offers.
    orta::CLex_Visit(
        &lex, "cab", 100, [](const char *, const char *) { return 7; }, &offers);
    EXPECT_EQ(offers.got, (std::vector<std::pair<std::string, int>>{{"a", 7}, {"cab", 7}}));
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{"loadSeg: damaged segment 1 in " + path_});
}

// ---- Checksums -----------------------------------------------------------------------------------------

// The file with an extension section this reader does not know, where the writer would put one.
std::string WithUnknownExtension(std::string file) {
    // The insertion is at the start of section 5's header, so the new section stands whole between
    // two others. Segment offsets are relative to section 5 and need no change.
    file.insert(orta_test::FindSection(file, 5).at, Section(8, "the next extension"));
    return file;
}

// LookupFixture's segment "par" holding "parit" instead of "paris": it decodes and sorts just as well.
std::string WithParit(std::string file) {
    // The replacement is as long as the original, so no offset or size changes. The search runs
    // from the end of the file, where the segments are.
    file.replace(file.rfind(Hex("00 'is' 00")), 4, Hex("00 'it' 00"));
    return file;
}

TEST_F(CompressedLexicon, ChecksumsAreCheckedWhereverTheirSectionStands) {
    // The checksums are computed once from the plain file and then put in different places. That
    // they are accepted in each of them shows that the table checksum depends neither on section 6
    // itself nor on where it stands.
    const std::string plain = LookupFixture(), checksums = orta_test::ChecksumSection(plain);
    // 12 bytes for "cab" and 4 each for the two other segments of LookupFixture.
    const size_t segments = 20;  // section 5's payload
    const struct {
        const char *name;
        std::string bytes;
        bool checked;
        size_t afterSegments;  // bytes after section 5's payload
    } cases[] = {
        {"no checksums", plain, false, 0},
        {"before section 5, as the writer puts them", orta_test::WithChecksums(plain), true, 0},
        {"right after the magic number", kMagicBytes + checksums + plain.substr(4), true, 0},
        {"after section 5", plain + checksums, true, checksums.size()},
        {"an extension section the reader does not know, no checksums", WithUnknownExtension(plain), false,
         0},
        {"an extension section the reader does not know, covered by the checksums",
         orta_test::WithChecksums(WithUnknownExtension(plain)), true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, c.bytes), 0) << log_.Raw();
        EXPECT_EQ(lex.checksums != nullptr, c.checked);
        // The payload of section 5 ends where the bytes behind it begin, so both are taken off the
        // file size. With the checksums last, the base must not move.
        EXPECT_EQ(lex.base, c.bytes.size() - segments - c.afterSegments);
        // Together these lookups load all three segments, so each segment checksum is compared
        // once, including those reached only through the case patterns.
        EXPECT_EQ(orta::CLex_Lookup(&lex, "cabinet", true), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "PARIS", false), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex,
                                    "\xC9"
                                    "COLE",
                                    false),
                  kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "an", true), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "cabbage", true), ORTA_ERR_NOT_FOUND);
        EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();
    }
}

TEST_F(CompressedLexicon, OpenRefusesTablesThatDoNotMatchTheirChecksum) {
    // The worked example with an extension section the reader does not know, and checksums over both.
    const std::string good = orta_test::WithChecksums(WithUnknownExtension(WorkedExample()));
    // The payload of section 6 starts after 8 bytes of number and length, and its first 4 bytes
    // are the checksum of the tables.
    const size_t recorded = orta_test::FindSection(good, 6).at + 8;
    // Each change keeps the length of the text it replaces, so everything after it stays where it
    // was. The change to section 5's length would break the layout as well, and the test wants the
    // damage reported before that.
    const struct {
        const char *name;
        std::string from, to;  // the first place where the file holds from gets to instead
        bool onlyChecksum;     // no other check would refuse the change
    } cases[] = {
        {"language", Hex("00 00 61 6D"), Hex("00 00 61 6E"), true},
        {"section 2", Section(2, Int(0)), Section(2, Int(1)), true},
        {"a suffix", Hex("'le' 00"), Hex("'la' 00"), true},
        {"high bits of a suffix table's size, which nothing reads", Hex("00 00 00 03 'le'"),
         Hex("00 01 00 03 'le'"), true},
        {"an index key, still in order", Entry("cab", 0, 12), Entry("cac", 0, 12), true},
        {"a segment size, still inside section 5", Entry("cab", 0, 12), Entry("cab", 0, 11), true},
        // Damage first, whatever else follows from it.
        {"section 5's length", Hex("00 00 00 05 00 00 00 0C"), Hex("00 00 00 05 00 00 00 0B"), false},
        {"an extension section the reader does not know", "the next extension", "the next Extension", true},
        {"the recorded checksum", good.substr(recorded, 4), Int(Be32(good, recorded) ^ 0x100), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, c.from.size(), c.to);
        // Works out the sum the reader should arrive at: section 6 is dropped from the changed
        // file, a new one is computed, and its table checksum is read at byte 8. When only the
        // recorded sum was changed, this is still the original value.
        const uint32_t computed = Be32(orta_test::ChecksumSection(orta_test::WithoutSection(bad, 6)), 8);
        char line[160];
        snprintf(line, sizeof line, ": damaged tables: checksum 0x%08x, recorded 0x%08x", computed,
                 Be32(bad, recorded));
        log_.Clear();
        CLex lex;
        EXPECT_EQ(OpenBytes(&lex, bad), ORTA_ERR_LEX_FORMAT);
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{path_ + line});
        EXPECT_EQ(lex.index, nullptr);
        EXPECT_EQ(lex.checksums, nullptr);
        // The same change in a file without checksums passes every other check.
        if (c.onlyChecksum) {
            // Proves that the checksum, and no other rule, caught the change: without section 6
            // the same bytes open normally.
            EXPECT_EQ(OpenBytes(&lex, orta_test::WithoutSection(bad, 6)), 0) << log_.Raw();
        }
    }
}

TEST_F(CompressedLexicon, ASegmentThatDoesNotMatchItsChecksumIsDamaged) {
    {
        // Without checksums the rules of the format cannot tell: the words are silently others.
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, WithParit(LookupFixture())), 0);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "parit", true), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "paris", true), ORTA_ERR_NOT_FOUND);
    }
    const std::string good = orta_test::WithChecksums(LookupFixture());
    std::string wrongChecksum = good;
    // Past the 8 header bytes and the 4 of the table checksum come the segment checksums, 4 bytes
    // for each index entry, short words included. "par" is entry 3 after "a", "an" and "cab", so
    // its sum is at 8 + 4 + 12 = 24.
    const size_t parChecksum = orta_test::FindSection(good, 6).at + 8 + 4 + 4 * 3;  // index entry 3
    wrongChecksum.replace(parChecksum, 4, Int(Be32(good, parChecksum) ^ 1));
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"a letter of the segment", WithParit(good)},
        {"the segment's recorded checksum", wrongChecksum},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CLex lex;
        // The open succeeds in both cases, since segment checksums are compared only when a
        // segment is loaded. It also shows that the table checksum does not cover the other sums
        // in section 6.
        ASSERT_EQ(OpenBytes(&lex, c.bytes), 0) << log_.Raw();
        log_.Clear();
        for (const char *w : {"paris", "parit"})
            EXPECT_EQ(orta::CLex_Lookup(&lex, w, true), ORTA_ERR_LEX_FORMAT) << w;
        EXPECT_EQ(orta::CLex_Lookup(&lex, "PARIS", false), ORTA_ERR_LEX_FORMAT);
        EXPECT_EQ(lex.index[3].data, nullptr);
        const std::string line = "loadSeg: damaged segment 3 in " + path_;
        // Compared before the visit below, which tries the damaged segment again and would add to
        // the log.
        EXPECT_EQ(log_.Lines(), (std::vector<std::string>{line, line, line}));
        // The other segments and the short words answer as ever; the visit passes over the damage.
        EXPECT_EQ(orta::CLex_Lookup(&lex, "cabinet", true), kFound);
        EXPECT_EQ(orta::CLex_Lookup(&lex, "an", true), kFound);
        Offers offers;
        orta::CLex_Visit(&lex, "pa", 100, PrefixScore, &offers);
        for (const auto &o : offers.got)
            EXPECT_NE(o.first.substr(0, 3), "par") << o.first;
        EXPECT_EQ(lex.index[3].data, nullptr);
    }
}

// ---- Sweeps --------------------------------------------------------------------------------------------

// A tiny valid file with every part in use: short words, two segments, simple and extended suffixes.
std::string SweepFixture() {
    // The suffixes match words of the list: "cabling" and "parting" can use "ing", "cabins" can
    // use "s", and "caption" can use "tion" from the extended table.
    orta::CLexSuffixTables tables{{"ing", "s"}, {"tion"}};
    orta::CLexWriterOptions options;
    options.suffixes = &tables;
    std::string image, error;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. Should the build fail, the tests that use the image stop at their own
    // first open.
    EXPECT_TRUE(orta::BuildCLex(
        {"a", "I", "an", "cab", "cabin", "cabins", "cabling", "cable", "caption", "Paris", "par", "parting",
         "\xE9"
         "cole"},
        options, &image, nullptr, &error))
        << error;
    return image;
}

// The thirteen words of the fixture, then "cabbage" and "zz", which it does not hold in any case,
// and "PARIS", which is a miss when case counts and may be a hit otherwise.
const char *const kSweepWords[] = {"a",
                                   "I",
                                   "an",
                                   "cab",
                                   "cabin",
                                   "cabins",
                                   "cabling",
                                   "cable",
                                   "caption",
                                   "Paris",
                                   "par",
                                   "parting",
                                   ("\xE9"
                                    "cole"),
                                   "cabbage",
                                   "zz",
                                   "PARIS"};

// Whatever the bytes, open and every operation end with a known result, and every refused open says
// why in one line.
void ExerciseDamaged(const std::string &path, LogFile *log) {
    log->Clear();
    uint16_t language;
    const int16_t probed = orta::CLex_Probe(path.c_str(), &language);
    // The file exists and can be opened, so a file-open error is not among the results allowed
    // here; damage may at most make it look like another format.
    ASSERT_TRUE(probed == 0 || probed == ORTA_ERR_LEX_FORMAT) << probed;
    // The budget of 40 brings in the paths that a limit of 0 never takes: unloading to make room,
    // and the refusal of a segment whose damaged size exceeds the budget.
    for (uint32_t budget : {0u, 40u}) {
        log->Clear();
        CLex lex;
        const int16_t opened = orta::CLex_Open(&lex, path.c_str(), budget);
        ASSERT_TRUE(opened == 0 || opened == ORTA_ERR_LEX_FORMAT || opened == ORTA_ERR_FILE_READ ||
                    opened == ORTA_ERR_NO_MEMORY)
            << opened;
        if (opened < 0) {
            EXPECT_EQ(log->Lines().size(), 1u) << log->Raw();
            continue;
        }
        for (const char *w : kSweepWords)
            for (bool cs : {true, false}) {
                // A format error is accepted here because damage inside a segment shows only when
                // the segment is loaded, after an open that succeeded.
                const int16_t r = orta::CLex_Lookup(&lex, w, cs);
                ASSERT_TRUE(r == kFound || r == ORTA_ERR_NOT_FOUND || r == ORTA_ERR_LEX_FORMAT) << r;
            }
        Offers offers;
        orta::CLex_Visit(&lex, "cabin", 100, PrefixScore, &offers);
        for (const auto &o : offers.got)
            ASSERT_LE(strlen(o.first.c_str()), 63u);
    }
}

TEST_F(CompressedLexicon, EveryTruncationOfAValidFileGivesACleanResult) {
    const std::string good = SweepFixture();
    {
        // First the intact file has to give the right answers, or the sweep that follows would
        // prove nothing about a valid file.
        CLex lex;
        ASSERT_EQ(OpenBytes(&lex, good), 0) << log_.Raw();
        for (const char *w : kSweepWords) {
            const bool in =
                std::string(w) != "cabbage" && std::string(w) != "zz" && std::string(w) != "PARIS";
            EXPECT_EQ(orta::CLex_Lookup(&lex, w, true), in ? kFound : ORTA_ERR_NOT_FOUND) << w;
        }
    }
    // The full length is left out, as that file is valid. Length 0, the empty file, is included.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string path = Write(good.substr(0, n));
        ExerciseDamaged(path, &log_);
        // A file cut anywhere is refused at open: section 5 is last and its length is checked.
        CLex lex;
        EXPECT_LT(orta::CLex_Open(&lex, path.c_str(), 0), 0);
    }
}

TEST_F(CompressedLexicon, EveryFlippedByteOfAValidFileGivesACleanResult) {
    const std::string good = SweepFixture();
    // The flips touch the lowest bit, the highest bit and all bits of a byte. The fixed values put
    // in a terminator, the largest byte and a space, whatever was there before.
    const struct {
        bool flip;  // true: XOR with value; false: set to value
        uint8_t value;
    } changes[] = {{true, 0x01}, {true, 0x80}, {true, 0xFF}, {false, 0x00}, {false, 0xFF}, {false, 0x20}};
    for (size_t at = 0; at < good.size(); ++at) {
        for (const auto &change : changes) {
            std::string bad = good;
            bad[at] =
                static_cast<char>(change.flip ? static_cast<uint8_t>(bad[at]) ^ change.value : change.value);
            // Setting a byte to the value it already has changes nothing, and such a file would
            // not be damaged.
            if (bad == good) continue;
            SCOPED_TRACE("byte " + std::to_string(at) + (change.flip ? " xor " : " set ") +
                         std::to_string(change.value));
            ExerciseDamaged(Write(bad), &log_);
        }
    }
}

TEST_F(CompressedLexicon, EverySingleBitFlipIsRefusedDetectedOrChangesNoAnswer) {
    using orta_test::CLexDamage;
    const std::string written = SweepFixture();
    // The extension section is added before the checksums are computed anew, so it is covered by
    // them. The last form has none and serves as the counterpart.
    const struct {
        const char *name;
        std::string bytes;
        bool checked;
    } cases[] = {
        {"as the writer makes it", written, true},
        {"with an extension section the reader does not know",
         orta_test::WithChecksums(WithUnknownExtension(orta_test::WithoutSection(written, 6))), true},
        // Without checksums some flips make other words that break no rule: the sweep sees them.
        {"without checksums", orta_test::WithoutSection(written, 6), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        const std::string path = Write(c.bytes);
        // The first call has no probes and serves to learn which words the file holds. The probes
        // are made from those words, and the second call records the answers that every damaged
        // file is measured against.
        const orta_test::CLexAnswers unprobed = orta_test::Answers(path, {});
        std::vector<orta_test::CLexProbe> probes = orta_test::ProbesFor(orta_test::WrittenWords(unprobed), 1);
        for (const char *w : kSweepWords)
            probes.push_back({w, false});
        const orta_test::CLexAnswers original = orta_test::Answers(path, probes);
        ASSERT_EQ(original.opened, 0);
        ASSERT_TRUE(log_.Lines().empty()) << log_.Raw();
        orta_test::CLexDamageCounts counts;
        // Goes through the file bit by bit, the lowest bit of each byte first: bit 19 is in byte
        // 19 / 8 = 2, with the mask 1 << 3 = 8.
        for (size_t bit = 0; bit < c.bytes.size() * 8; ++bit) {
            std::string bad = c.bytes;
            bad[bit / 8] = static_cast<char>(bad[bit / 8] ^ (1 << (bit % 8)));
            // The damaged file goes to the same path as the original, since the log lines and
            // their judgement refer to that path.
            WriteBytes(path, bad);
            log_.Clear();
            const orta_test::CLexAnswers now = orta_test::Answers(path, probes);
            // The verdict needs the log as well as the answers, so the log is cleared before the
            // answers are gathered and read straight after.
            const CLexDamage damage = orta_test::JudgeDamage(original, now, log_.Lines(), path);
            counts.Add(damage);
            if (damage == CLexDamage::kRefused) {
                EXPECT_TRUE(now.opened == ORTA_ERR_LEX_FORMAT || now.opened == ORTA_ERR_FILE_READ)
                    << now.opened;
                EXPECT_EQ(log_.Lines().size(), 1u) << "byte " << bit / 8 << " bit " << bit % 8 << "\n"
                                                   << log_.Raw();
            }
            if (c.checked) {
                // The promise of the checksums: a flipped bit may make the file refused, be
                // detected at a load or make no difference, but it must not change an answer
                // unnoticed.
                EXPECT_NE(damage, CLexDamage::kChanged) << "byte " << bit / 8 << " bit " << bit % 8;
            }
        }
        // Puts the tally for each form of the file into the test report, where it can be read even
        // when the test passes.
        RecordProperty(c.name, counts.Text());
        if (c.checked) {
            // Guards against an empty sweep: both ways of catching damage, at the open and at a
            // load, must have occurred at least once.
            EXPECT_GT(counts[CLexDamage::kRefused], 0u) << counts.Text();
            EXPECT_GT(counts[CLexDamage::kDetected], 0u) << counts.Text();
        } else {
            // Without checksums at least one flip must change an answer. This shows that the
            // judgement can see such a change, so its absence in the checked files means
            // something.
            EXPECT_GT(counts[CLexDamage::kChanged], 0u) << counts.Text();
        }
    }
}

}  // namespace

// A word's letter mask: a bit for each base letter it holds (case and accent aside; every byte that is
// no letter counts as one letter), the same bit of the high half for one it holds twice or more, and
// nothing of the order of the bytes.
TEST(SegmentWords, LetterMaskCountsBaseLettersOnceAndTwice) {
    // Bit 0 stands for whatever is no letter and bits 1 to 26 for a to z; the second occurrence
    // sets the bit 32 places higher. "zaz'" therefore sets bits 26, 58, 1 and 0.
    constexpr uint64_t kA = uint64_t{1} << 1, kB = uint64_t{1} << 2, kE = uint64_t{1} << 5,
                       kZ = uint64_t{1} << 26, kOther = 1, kTwice = 32;
    // The shift binds tighter than the bar, so kA | kA << kTwice is bit 1 together with bit 33.
    // The rows "ba" and "ab" expect the same mask because the order of the letters is not
    // recorded.
    const struct {
        const char *word;
        uint64_t mask;
    } cases[] = {
        {"", 0},
        {"a", kA},
        {"ba", kA | kB},
        {"ab", kA | kB},
        {"aa", kA | kA << kTwice},
        {"aAa", kA | kA << kTwice},  // a third changes nothing
        {"e\xE9", kE | kE << kTwice},  // e with acute is an e
        {"\xC9z", kE | kZ},
        {"'", kOther},
        {"1-", kOther | kOther << kTwice},  // digits and signs are one letter
        {"zaz'", kZ | kZ << kTwice | kA | kOther},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orta::CLex_LetterMask(c.word, strlen(c.word)), c.mask) << c.word;
}
