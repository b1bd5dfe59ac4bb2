// The dictionary editor's import reader: turns the bytes of a word-list file into records of a word, an
// action and an other word. Any text file imports (every word with the ignore action); a file written by
// Export imports back entry for entry. The input is outside bytes and may hold anything: every byte value
// is an ordinary character and only the end of the buffer ends the reading.
#ifndef ORTA_DIALOGS_IMPORT_READER_H
#define ORTA_DIALOGS_IMPORT_READER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace orta::dialogs {

// Buffers for a record's word and other word: at most 79 characters each.
inline constexpr size_t kImportWordSize = 80;
inline constexpr size_t kImportWordChars = kImportWordSize - 1;

enum class ImportResult {
    kRecord,       // a word (and perhaps an action and other word) was read
    kEnd,          // the end of the input, before any word
    kFormatError,  // a TAB after a word was not followed by one of the six action characters
};

// An import file's bytes as code page 1252 text: a file that is well-formed UTF-8 is converted from
// UTF-8 (characters the code page lacks become class-0 placeholders, which separate words); any other
// file is taken as code page 1252 already.
std::string DecodeImportText(std::string_view raw);

class ImportReader {
  public:
    // Reads text[0, size); the text is not copied and must outlive the reader.
    ImportReader(const char *text, size_t size)
        : text_(reinterpret_cast<const unsigned char *>(text)), size_(size) {}

    // The next record. kRecord: word and otherWord hold the record's texts (cut to their sizes, which
    // should be kImportWordSize), *action its action code (IgnoreAction for a plain word, with an empty
    // other word). kEnd and kFormatError leave the outputs empty; after either, every call gives the
    // same result again. A size of 0 writes nothing to that buffer.
    ImportResult Next(char *word, size_t wordSize, char *otherWord, size_t otherSize, uint16_t *action);

    // How far the reader has come, in bytes.
    size_t Offset() const { return pos_; }

  private:
    // Reads a run of letters and digits (at most kImportWordChars) into run and consumes the character
    // that ends it; that character, or -1 at the end of the input.
    int ReadRun(char *run);

    const unsigned char *text_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace orta::dialogs

#endif
