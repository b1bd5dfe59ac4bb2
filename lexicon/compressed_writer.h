// The compressed lexicon writer: turns a word list into a file that CLex_Open reads (the format is in
// FORMAT.md beside this file). This header is the contract that `orta mklex` and the dictionary build
// rely on; the reader never depends on it.
//
// What a written file always satisfies: the magic number, then sections 1 (language), 2 (the caller's
// value), 3 (suffix tables), 4 (index), 7 (the commonness classes, only when the caller gives classes),
// 6 (the checksums of the tables and of each segment) and 5 (segments), in that order; words of one or two
// bytes as index entries; every other word in the segment of its first three bytes; index keys and segment
// words sorted by unsigned bytes and unique; every shared-prefix count at its full value; suffix codes only
// for table entries that exist. Writing the same words with the same options gives the same bytes.
#ifndef ORTA_LEXICON_COMPRESSED_WRITER_H
#define ORTA_LEXICON_COMPRESSED_WRITER_H

#include <stdint.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orta {

// Why a word cannot go into a compressed lexicon. Words are code page 1252 bytes.
enum class CLexWordFault {
    kNone,
    kEmpty,
    kTooLong,      // more than 63 bytes
    kControlByte,  // a byte below 0x20: those bytes code the ends of words
};
CLexWordFault CheckCLexWord(std::string_view word);

// The two suffix tables: simple suffixes (at most 30, coded in one byte) and extended ones (at most 256,
// coded in two).
struct CLexSuffixTables {
    std::vector<std::string> simple;
    std::vector<std::string> extended;
};

struct CLexWriterOptions {
    uint16_t language = 0x616D;  // section 1: two letters, the first in the high byte ("am")
    uint16_t section2 = 0;       // section 2: kept by readers, used by no operation
    // Null: the writer chooses the tables that make the file smallest it can find. Otherwise these
    // tables are used as given (at most 30 and 256 suffixes, each one that CheckCLexWord accepts); each
    // word then takes the suffix that saves it the most bytes.
    const CLexSuffixTables *suffixes = nullptr;
    // Null: no section 7. Otherwise the commonness class (1 to 99) of words of the list, in code page
    // 1252 as the words are; the words of the list not in it have no class (0). A word here that is not
    // in the list, or a class outside 1 to 99, is refused.
    const std::unordered_map<std::string, uint8_t> *commonness = nullptr;
};

// What was written.
struct CLexWriteStats {
    uint32_t words = 0;       // distinct words in the file
    uint32_t duplicates = 0;  // words given more than once (each extra copy counted)
    uint32_t shortWords = 0;  // words of one or two bytes, held in index entries
    uint32_t segments = 0;
    uint32_t indexEntries = 0;
    uint32_t largestSegment = 0;       // bytes
    uint32_t largestSegmentWords = 0;  // words of the largest segment
    uint32_t simpleSuffixes = 0;
    uint32_t extendedSuffixes = 0;
    uint32_t classedWords = 0;     // words with a commonness class
    uint32_t commonnessBytes = 0;  // section 7, its header included; 0 when there is none
    uint64_t bytes = 0;            // size of the file
};

// Builds the bytes of a compressed lexicon from words in any order; duplicates are removed. Returns
// false with a sentence in *error when the words cannot make a file: a word that CheckCLexWord refuses
// (the caller drops those first), no word at all, more than 65 535 index entries, segment data of 4 GiB
// or more, given suffix tables that break the rules above, or commonness classes that do (above).
bool BuildCLex(std::vector<std::string> words, const CLexWriterOptions &options, std::string *image,
               CLexWriteStats *stats, std::string *error);

// Puts image in the place of the file at path in one step (through a temporary file beside it), so that
// a reader never sees half a file. False with a sentence in *error.
bool WriteCLexFile(const std::string &path, const std::string &image, std::string *error);

// The tables the writer would choose for these words: sorted, unique and fault-free.
CLexSuffixTables ChooseCLexSuffixes(const std::vector<std::string> &sortedWords);

}  // namespace orta

#endif  // ORTA_LEXICON_COMPRESSED_WRITER_H
