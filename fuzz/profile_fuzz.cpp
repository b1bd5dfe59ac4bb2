// Fuzz target for the INI store of the settings file. The input gives a section, a key and a value,
// then the file. Looking up must survive anything, and a writable entry set into any file must read
// back as written (blanks at its ends aside) and setting it again must change nothing.
#include <string>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/profile.h"

namespace {

using orta_fuzz::Require;

std::string TrimBlanks(const std::string &s) {
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

struct Given {
    std::string section, key, value, contents;
};

enum Step { kSetAndReadBack, kFound, kUserDictionaries };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    g.section = in.String("section", 32);
    g.key = in.String("key", 32);
    g.value = in.String("value", 64);
    g.contents = in.Rest("contents");
    return g;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    std::string found;
    if (orta::kernel::FindProfileValue(g.contents, g.section, g.key, &found)) reach->Got(kFound);
    if (orta::kernel::FindProfileValue(g.contents, "ORTA User", "UserLexFiles", &found))
        reach->Got(kUserDictionaries);

    if (!orta::kernel::IsWritableEntry(g.section, g.key, g.value)) return;
    const std::string updated = orta::kernel::SetProfileValue(g.contents, g.section, g.key, g.value);
    std::string back;
    Require(orta::kernel::FindProfileValue(updated, g.section, g.key, &back));
    Require(back == TrimBlanks(g.value));
    Require(orta::kernel::SetProfileValue(updated, g.section, g.key, g.value) == updated);
    reach->Got(kSetAndReadBack);
}

}  // namespace

ORTA_FUZZ_TARGET(profile_fuzz, Consume, Run, {"set an entry and read it back", orta_fuzz::kMainPath},
                 {"found the entry in the file", orta_fuzz::kBranch},
                 {"found the user dictionaries", orta_fuzz::kBranch})
