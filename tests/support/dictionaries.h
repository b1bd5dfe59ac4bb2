// Where tests find the main dictionaries the build makes: $ORTA_DICTS (scripts/test.sh sets it), else
// this build's dicts folder. Test programs that use it define ORTA_BUILD_DICTS (tests/CMakeLists.txt).
#ifndef ORTA_TESTS_SUPPORT_DICTIONARIES_H
#define ORTA_TESTS_SUPPORT_DICTIONARIES_H

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace orta_test {

inline std::string DictionaryFolder() {
    const char *env = getenv("ORTA_DICTS");
    return env && *env ? env : ORTA_BUILD_DICTS;
}

// The built American English dictionary, or "" when there is none (the test then skips).
inline std::string AmericanDictionary() {
    const std::string path = DictionaryFolder() + "/am.lex";
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : "";
}

// A settings file that opens the built American English dictionary as the main lexicon and
// userDictionary (an absolute path) as the user dictionary, with more lines for either section.
inline std::string AmericanSettings(const std::string &userDictionary, const std::string &mainExtra = "",
                                    const std::string &userExtra = "") {
    return "[ORTA]\n" + mainExtra + "MainLexPath=" + DictionaryFolder() +
           "\nMainLexFiles=am.lex\n[ORTA User]\n" + "UserLexFiles=" + userDictionary + "\n" + userExtra;
}

}  // namespace orta_test

#endif
