// Fuzz target for the dictionary editor's import reader: any bytes, decoded as an import file is (UTF-8
// when they are well-formed UTF-8, code page 1252 otherwise), then read record by record. The reader must
// end within one call per byte, each record's texts must be non-empty runs of letters and digits of at
// most 79 characters, the action one of the six, and an end or error must repeat.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "dialogs/import_reader.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "platform/text/cp1252.h"

namespace {

using orta::dialogs::ImportReader;
using orta::dialogs::ImportResult;
using orta::dialogs::kImportWordChars;
using orta::dialogs::kImportWordSize;
using orta_fuzz::Require;

bool IsRun(const char *s) {
    for (; *s; ++s)
        if (!IsWordStartChar(static_cast<uint8_t>(*s))) return false;
    return true;
}

bool IsAction(uint16_t a) {
    return a == AutoChange || a == AutoChangePreserveCase || a == ConditionalChange ||
           a == ConditionalChangePreserveCase || a == IgnoreAction || a == ExcludeAction;
}

enum Step { kRecord, kEnd, kCodePage };

std::string Consume(orta_fuzz::Input &in) {
    return in.Rest("file");
}

void Run(const std::string &file, orta_fuzz::Reach *reach) {
    if (orta::text::FirstInvalidUtf8(file) != std::string_view::npos) reach->Got(kCodePage);
    const std::string text = orta::dialogs::DecodeImportText(file);
    ImportReader reader(text.data(), text.size());
    size_t calls = 0;
    ImportResult result = ImportResult::kRecord;
    while (result == ImportResult::kRecord) {
        Require(++calls <= text.size() + 1);
        char word[kImportWordSize], other[kImportWordSize];
        uint16_t action = 0;
        const size_t before = reader.Offset();
        result = reader.Next(word, sizeof word, other, sizeof other, &action);
        Require(reader.Offset() <= text.size());
        if (result != ImportResult::kRecord) break;
        Require(reader.Offset() > before);
        Require(word[0] != '\0' && StrLength(word) <= kImportWordChars && IsRun(word));
        Require(StrLength(other) <= kImportWordChars && IsRun(other));
        Require(IsAction(action));
        reach->Got(kRecord);
    }
    if (result == ImportResult::kEnd) reach->Got(kEnd);
    char word[kImportWordSize], other[kImportWordSize];
    uint16_t action = 0;
    Require(reader.Next(word, sizeof word, other, sizeof other, &action) == result);
}

}  // namespace

ORTA_FUZZ_TARGET(import_reader_fuzz, Consume, Run, {"read a record", orta_fuzz::kMainPath},
                 {"read to the end", orta_fuzz::kMainPath}, {"read it as code page 1252", orta_fuzz::kBranch})
