// The names of the engine's result codes, option bits and check flags, for tools and settings that
// show them to a person or read them by name.

#include "engine/orta.h"

#include <strings.h>

// Translates between the engine's numbers and their printable names. Result codes go through a
// switch that has an answer for every value, while options and check flags are looked up by a
// linear scan of two constant tables, where the first matching row wins. The option table serves
// both directions, name to bit and bit to name; the flag table only turns a flag into its name.
// The strings returned are literals, so callers keep the pointers as long as they like and must
// not free them.
extern "C" const char *ORTA_ResultName(int32_t code) {
    switch (code) {
        case ORTA_OK:
            return "ORTA_OK";
        case ORTA_ERR_FAILED:
            return "ORTA_ERR_FAILED";
        case ORTA_ERR_BAD_SESSION:
            return "ORTA_ERR_BAD_SESSION";
        case ORTA_ERR_NOT_FOUND:
            return "ORTA_ERR_NOT_FOUND";
        case ORTA_ERR_FILE_OPEN:
            return "ORTA_ERR_FILE_OPEN";
        case ORTA_ERR_TOO_MANY_LEXICONS:
            return "ORTA_ERR_TOO_MANY_LEXICONS";
        case ORTA_ERR_UNKNOWN_ACTION:
            return "ORTA_ERR_UNKNOWN_ACTION";
        case ORTA_ERR_BAD_LEXICON:
            return "ORTA_ERR_BAD_LEXICON";
        case ORTA_ERR_BUFFER_TOO_SMALL:
            return "ORTA_ERR_BUFFER_TOO_SMALL";
        case ORTA_ERR_READ_ONLY:
            return "ORTA_ERR_READ_ONLY";
        case ORTA_ERR_NO_MEMORY:
            return "ORTA_ERR_NO_MEMORY";
        case ORTA_ERR_UNSUPPORTED:
            return "ORTA_ERR_UNSUPPORTED";
        case ORTA_ERR_FILE_EXISTS:
            return "ORTA_ERR_FILE_EXISTS";
        case ORTA_ERR_TOO_MANY_BLOCKS:
            return "ORTA_ERR_TOO_MANY_BLOCKS";
        case ORTA_ERR_BAD_BLOCK:
            return "ORTA_ERR_BAD_BLOCK";
        case ORTA_ERR_FILE_READ:
            return "ORTA_ERR_FILE_READ";
        case ORTA_ERR_FILE_WRITE:
            return "ORTA_ERR_FILE_WRITE";
        case ORTA_ERR_FILE_CREATE:
            return "ORTA_ERR_FILE_CREATE";
        case ORTA_ERR_LEX_FORMAT:
            return "ORTA_ERR_LEX_FORMAT";
        default:
            // A positive value without a case of its own counts as success; anything else left
            // over gets the fallback text, so the result is never null.
            return code > 0 ? "ORTA_OK" : "unknown result code";
    }
}

namespace {

struct NamedBit {
    uint32_t bit;
    const char *name;
};

// An option without a row here can be neither read by name nor shown: one lookup gives 0, the
// other null.
constexpr NamedBit kOptionNames[] = {
    {IgnoreCappedWords, "IgnoreCappedWords"},
    {IgnoreMixedCase, "IgnoreMixedCase"},
    {IgnoreMixedDigits, "IgnoreMixedDigits"},
    {IgnoreAllCapsWords, "IgnoreAllCapsWords"},
    {ReportUncappedWords, "ReportUncappedWords"},
    {ReportMixedCase, "ReportMixedCase"},
    {ReportMixedDigits, "ReportMixedDigits"},
    {CheckSpelling, "CheckSpelling"},
    {ReportDoubledWords, "ReportDoubledWords"},
    {CaseSensitive, "CaseSensitive"},
    {SplitHyphenatedWords, "SplitHyphenatedWords"},
    {SplitContractedWords, "SplitContractedWords"},
    {SplitWords, "SplitWords"},
    {SuggestSplitWords, "SuggestSplitWords"},
    {PhoneticSuggestions, "PhoneticSuggestions"},
    {TypographicalSuggestions, "TypographicalSuggestions"},
    {StripPossessives, "StripPossessives"},
    {IgnoreQuantities, "IgnoreQuantities"},
    {IgnoreAddresses, "IgnoreAddresses"},
};

// These names drop the ORTA_RESULT_ prefix, unlike the result codes above, which are spelled in
// full.
constexpr NamedBit kFlagNames[] = {
    {ORTA_RESULT_MISSPELLED, "MISSPELLED"},
    {ORTA_RESULT_AUTO_CHANGE, "AUTO_CHANGE"},
    {ORTA_RESULT_CONDITIONAL_CHANGE, "CONDITIONAL_CHANGE"},
    {ORTA_RESULT_CAPITALIZATION, "CAPITALIZATION"},
    {ORTA_RESULT_MIXED_CASE, "MIXED_CASE"},
    {ORTA_RESULT_MIXED_DIGITS, "MIXED_DIGITS"},
    {ORTA_RESULT_END_OF_BLOCK, "END_OF_BLOCK"},
    {ORTA_RESULT_DOUBLED_WORD, "DOUBLED_WORD"},
};

}  // namespace

// Case is ignored but the whole name must match: "checkspelling" finds CheckSpelling, "Check"
// finds nothing. The name must not be null, since strcasecmp reads it.
extern "C" uint32_t ORTA_OptionBit(const char *name) {
    for (const NamedBit &o : kOptionNames)
        if (strcasecmp(o.name, name) == 0) return o.bit;
    // ORing this 0 into a mask leaves the mask unchanged, so a caller that must notice an unknown
    // name has to test for it.
    return 0;
}

// Compares for equality instead of testing bits, so a mask such as CheckSpelling | SplitWords has
// no name; callers pass one option at a time.
extern "C" const char *ORTA_OptionName(uint32_t bit) {
    for (const NamedBit &o : kOptionNames)
        if (o.bit == bit) return o.name;
    return nullptr;
}

// A check can report several flags together, such as MISSPELLED with DOUBLED_WORD; split the
// result into single flags first, as a combination yields null.
extern "C" const char *ORTA_FlagName(uint32_t flag) {
    for (const NamedBit &f : kFlagNames)
        if (f.bit == flag) return f.name;
    return nullptr;
}
