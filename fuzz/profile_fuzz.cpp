// Fuzz target for the INI store of the settings file. The input's first bytes give a section, a key and
// a value; the rest is the file. Looking up must survive anything, and a writable entry set into any
// file must read back as written (blanks at its ends aside) and setting it again must change nothing.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <string>

#include "platform/kernel/profile.h"

namespace {

void Require(bool ok) {
    if (!ok) abort();
}

std::string TrimBlanks(const std::string &s) {
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string contents = input.ConsumeRemainingBytesAsString();

    std::string found;
    orta::kernel::FindProfileValue(contents, section, key, &found);
    orta::kernel::FindProfileValue(contents, "ORTA User", "UserLexFiles", &found);

    if (!orta::kernel::IsWritableEntry(section, key, value)) return 0;
    const std::string updated = orta::kernel::SetProfileValue(contents, section, key, value);
    std::string back;
    Require(orta::kernel::FindProfileValue(updated, section, key, &back));
    Require(back == TrimBlanks(value));
    Require(orta::kernel::SetProfileValue(updated, section, key, value) == updated);
    return 0;
}
