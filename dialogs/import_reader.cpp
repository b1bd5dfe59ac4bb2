// The import reader of the dictionary editor, and the choice of how an import file's bytes are read.

#include "dialogs/import_reader.h"

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "platform/text/cp1252.h"

namespace orta::dialogs {

namespace {

constexpr int kEndOfInput = -1;

bool IsRunChar(unsigned char c) {
    return (CharClass[c] & (CC_LETTER | CC_DIGIT)) != 0;
}

bool IsActionChar(int c) {
    switch (c) {
        case AutoChangePreserveCase:
        case ConditionalChangePreserveCase:
        case AutoChange:
        case ConditionalChange:
        case ExcludeAction:
        case IgnoreAction:
            return true;
        default:
            return false;
    }
}

void Clear(char *buffer, size_t size) {
    if (buffer && size > 0) buffer[0] = '\0';
}

}  // namespace

std::string DecodeImportText(std::string_view raw) {
    if (text::FirstInvalidUtf8(raw) != std::string_view::npos) return std::string(raw);  // not UTF-8
    return std::move(text::FromUtf8(raw).bytes);
}

int ImportReader::ReadRun(char *run) {
    size_t n = 0;
    while (n < kImportWordChars && pos_ < size_ && IsRunChar(text_[pos_]))
        run[n++] = static_cast<char>(text_[pos_++]);
    run[n] = '\0';
    // The character that ends the run is consumed; at the limit it is the next one, whatever it is.
    if (pos_ >= size_) return kEndOfInput;
    return text_[pos_++];
}

ImportResult ImportReader::Next(char *word, size_t wordSize, char *otherWord, size_t otherSize,
                                uint16_t *action) {
    Clear(word, wordSize);
    Clear(otherWord, otherSize);
    if (failed_) return ImportResult::kFormatError;
    // Skip to the next letter or digit; "#" and ";" start a comment that runs to the end of the line.
    while (pos_ < size_ && !IsRunChar(text_[pos_])) {
        const unsigned char c = text_[pos_++];
        if (c == '#' || c == ';') {
            while (pos_ < size_ && text_[pos_] != '\n')
                ++pos_;
        }
    }
    if (pos_ >= size_) return ImportResult::kEnd;

    char run[kImportWordSize];
    char other[kImportWordSize] = "";
    uint16_t code = IgnoreAction;
    const int ended = ReadRun(run);
    if (ended == '\t') {
        const int c = pos_ < size_ ? text_[pos_++] : kEndOfInput;
        if (!IsActionChar(c)) {
            failed_ = true;
            DebugLogU("ImportReader: format error at byte %lu", static_cast<unsigned long>(pos_));
            return ImportResult::kFormatError;
        }
        code = static_cast<uint16_t>(c);
        ReadRun(other);
    }
    if (word && wordSize > 0) StrCopy(word, run, wordSize);
    if (otherWord && otherSize > 0) StrCopy(otherWord, other, otherSize);
    if (action) *action = code;
    return ImportResult::kRecord;
}

}  // namespace orta::dialogs
