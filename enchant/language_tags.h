// The language tags under which ORTA's main dictionaries are offered to other programs (editors through
// `orta pipe -d`, Enchant clients through the provider): one row per dictionary the build can make,
// with the dictionary's language code (its file is <code>.lex) and the ispell-style name editors use.
#ifndef ORTA_ENCHANT_LANGUAGE_TAGS_H
#define ORTA_ENCHANT_LANGUAGE_TAGS_H

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/orta.h"

namespace orta::lang {

struct LanguageTag {
    const char *code;  // the dictionary's language code and file name
    const char *tag;   // language_REGION
    const char *name;  // the name ispell-style clients pass to -d
};

// The first row of a language is the one a bare language ("en", "pt") means.
inline constexpr LanguageTag kLanguageTags[] = {
    {"am", "en_US", "american"},   {"br", "en_GB", "british"},   {"fr", "fr_FR", "francais"},
    {"sc", "ca_ES", "catalan"},    {"da", "da_DK", "dansk"},     {"du", "nl_NL", "nederlands"},
    {"ge", "de_DE", "deutsch"},    {"it", "it_IT", "italiano"},  {"cb", "nb_NO", "bokmaal"},
    {"cd", "nn_NO", "nynorsk"},    {"po", "pt_PT", "portugues"}, {"pb", "pt_BR", "brasileiro"},
    {"sp", "es_ES", "castellano"}, {"sw", "sv_SE", "svenska"},    {"cn", "en_CA", "canadian"},
    {"au", "en_AU", "australian"}, {"ga", "ga_IE", "gaeilge"},    {"gd", "gd_GB", "gaidhlig"},
    {"gl", "gl_ES", "galego"},     {"eu", "eu_ES", "euskara"},    {"is", "is_IS", "islenska"},
    {"fo", "fo_FO", "foroyskt"},   {"et", "et_EE", "eesti"},      {"ch", "de_CH", "swiss"},
    {"go", "de_DE_1901", "ogerman"},
};

// Names that clients also use for a dictionary, with the code they mean.
inline constexpr std::pair<const char *, const char *> kOtherNames[] = {
    {"english", "am"},         {"american-english", "am"},
    {"british-english", "br"}, {"french", "fr"},
    {"german", "ge"},          {"ngerman", "ge"},
    {"dutch", "du"},           {"danish", "da"},
    {"italian", "it"},         {"spanish", "sp"},
    {"swedish", "sw"},         {"portuguese", "po"},
    {"brazilian", "pb"},       {"norsk", "cb"},
    {"canadian-english", "cn"}, {"australian-english", "au"},
    {"irish", "ga"},           {"gaelic", "gd"},
    {"galician", "gl"},        {"basque", "eu"},
    {"icelandic", "is"},       {"faroese", "fo"},
    {"estonian", "et"},        {"de_1901", "go"},
};

namespace detail {

inline bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace detail

// The dictionary code a client's name stands for: a tag ("en_US", "en-US", "en_US.UTF-8"), a bare
// language ("en"), one of the names above, or a code itself ("am"). nullptr for anything else.
inline const char *CodeForName(std::string_view name) {
    std::string n(name.substr(0, name.find_first_of(".@")));
    for (char &c : n) {
        if (c == '-') c = '_';
    }
    if (n.empty()) return nullptr;
    for (const LanguageTag &t : kLanguageTags) {
        if (detail::SameNoCase(n, t.tag) || detail::SameNoCase(n, t.name) || detail::SameNoCase(n, t.code))
            return t.code;
    }
    for (const auto &[other, code] : kOtherNames) {
        if (detail::SameNoCase(n, other)) return code;
    }
    for (const LanguageTag &t : kLanguageTags) {
        if (detail::SameNoCase(n, std::string_view(t.tag).substr(0, 2))) return t.code;
    }
    return nullptr;
}

// The tag of a dictionary code, or nullptr.
inline const char *TagForCode(std::string_view code) {
    for (const LanguageTag &t : kLanguageTags) {
        if (code == t.code) return t.tag;
    }
    return nullptr;
}

// The options that checking text in a dictionary's language (its code as the engine stores it, "fr" as
// 0x6672) takes on top of the engine's defaults in the tools and the Enchant provider, as the plug-in's
// shipped settings do: text as people write it holds quantities (500g, 2nd, 10am) and addresses, and
// French, Italian and Catalan elide their articles (l'eau, dell'olio), so contracted words are split.
inline uint32_t LanguageOptions(uint16_t language) {
    uint32_t options = IgnoreQuantities | IgnoreAddresses;
    const char code[2] = {static_cast<char>(language >> 8), static_cast<char>(language & 0xFF)};
    for (const std::string_view elides : {"fr", "it", "sc"})
        if (std::string_view(code, 2) == elides) options |= SplitContractedWords;
    return options;
}

}  // namespace orta::lang

#endif
