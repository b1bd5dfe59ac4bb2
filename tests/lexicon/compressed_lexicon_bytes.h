// A small compressed lexicon file built in memory, for the tests of the lexicon interface and of
// checking (defined in lexicon_interface_test.cpp, in the same test program).
#ifndef ORTA_TESTS_LEXICON_COMPRESSED_LEXICON_BYTES_H
#define ORTA_TESTS_LEXICON_COMPRESSED_LEXICON_BYTES_H

#include <stdint.h>

#include <string>
#include <vector>

namespace orta_test {

// The bytes of a compressed lexicon file holding exactly these words, with language in section 1. Each
// word shares with the one before it in its segment as much as the two have in common after the key,
// as a writer does; no suffix tables. withData false leaves out section 5 (a damaged file).
std::string CompressedLexiconBytes(uint16_t language, const std::vector<std::string> &words,
                                   bool withData = true);

}  // namespace orta_test

#endif
