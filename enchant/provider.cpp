// The Enchant 2 provider module: ORTA's main dictionaries offered by language tag (en_US, en_GB, fr_FR,
// ... as enchant/language_tags.h lists them) to any Enchant client. Each dictionary a client requests is
// one engine session holding the main dictionary, a temporary lexicon for the words added for the
// session, and the personal dictionary <user config dir>/orta/<tag>.tlx (an ORTA user dictionary,
// created with its folders, 0700, on the first word added and written at every addition). A word that
// can't be stored, or a dictionary file that can't be written, is told through Enchant's error for the
// dictionary, with the system's reason.
//
// Main dictionaries are looked for in $ORTA_DICTS, else in <user config dir>/orta, else in the dicts
// folder of the build tree the module was built in (<build>/enchant/enchant_orta.so, <build>/dicts).
// Words come as UTF-8; one that code page 1252 cannot hold is reported misspelled, with nothing to
// offer, since no ORTA dictionary can hold it.
#include <dlfcn.h>
#include <enchant-provider.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "enchant/language_tags.h"
#include "enchant/suggestion_memo.h"
#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"

namespace {

// The engine is called from one thread at a time; an Enchant client may use its dictionaries from
// several threads.
std::mutex engineLock;

constexpr int16_t kMaxSuggestions = 16;
constexpr uint32_t kSuggestDepth = 50;
constexpr char kPersonalExtension[] = ".tlx";

struct Dictionary {
    int16_t sid = -1;
    int16_t session = -1;   // words added for the session
    int16_t personal = -1;  // the personal dictionary, once it exists
    uint16_t language = ORTA_DEFAULT_LANGUAGE;
    std::string personalPath;
    orta::lang::SuggestionMemo suggested;  // forgotten whenever a word is added
};

bool IsFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// <user config dir>/orta, or "" when Enchant cannot tell the user's configuration directory.
std::string UserFolder() {
    char *dir = enchant_get_user_config_dir();
    if (!dir) return "";
    std::string folder = std::string(dir) + "/orta";
    free(dir);
    return folder;
}

// The dicts folder of the build tree that holds this module, or "".
std::string BuildFolder() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&BuildFolder), &info) || !info.dli_fname) return "";
    // The module may be reached through a link in Enchant's module directory: its build tree is where
    // the file itself is.
    char *real = realpath(info.dli_fname, nullptr);
    if (!real) return "";
    const std::string path = real;
    free(real);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash) + "/../dicts";
}

// The main dictionary file of a dictionary code, or "".
std::string MainDictionary(const char *code) {
    if (!code) return "";
    std::vector<std::string> folders;
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) folders.push_back(env);
    folders.push_back(UserFolder());
    folders.push_back(BuildFolder());
    for (const std::string &folder : folders) {
        if (folder.empty()) continue;
        const std::string path = folder + "/" + code + ".lex";
        if (IsFile(path)) return path;
    }
    return "";
}

Dictionary *Of(EnchantDict *me) {
    return static_cast<Dictionary *>(me->user_data);
}

// A word from the client in code page 1252; false when it cannot be held (or is empty).
bool Word(const char *word, size_t len, std::string *out) {
    return word && len > 0 && orta::text::Utf8ToCp1252Exact(std::string_view(word, len), out) &&
           out->find('\0') == std::string::npos;
}

// A word to be added, or false with the dictionary's error set: the engine would keep only the first
// 63 bytes of a longer one, and a prefix is a word the client never asked for.
bool WordToAdd(EnchantDict *me, const char *word, size_t len, std::string *out) {
    if (!Word(word, len, out)) {
        enchant_dict_set_error(me, "the word holds characters that ORTA's dictionaries cannot");
        return false;
    }
    if (out->size() > ORTA_WORD_SIZE - 1) {
        const std::string error =
            "the word is " + std::to_string(out->size()) + " bytes long in code page 1252; " +
            "ORTA's dictionaries keep words of at most " + std::to_string(ORTA_WORD_SIZE - 1);
        enchant_dict_set_error(me, error.c_str());
        return false;
    }
    return true;
}

// Sets the dictionary's error for a failed engine call on the personal dictionary: the system's reason
// when the file layer gave one, else the name of the result.
void SetWriteError(EnchantDict *me, int16_t result) {
    const std::string &reason = orta::kernel::LastFileError();
    const std::string error = "cannot add the word to the personal dictionary: " +
                              (reason.empty() ? std::string(ORTA_ResultName(result)) : reason);
    enchant_dict_set_error(me, error.c_str());
}

int Check(EnchantDict *me, const char *const word, size_t len) {
    const std::lock_guard<std::mutex> hold(engineLock);
    Dictionary *d = Of(me);
    if (!word || len == 0) return 1;
    // Checked as the engine reads text: a word with a letter the code page lacks is passed over whole
    // (correct: no dictionary of the code page can hold it), a run longer than any word is misspelled.
    std::string w = orta::text::SeparatedForReading(orta::text::FromUtf8(std::string_view(word, len)));
    if (w.find('\0') != std::string::npos) return 1;
    const uint32_t n = static_cast<uint32_t>(w.size());
    const int16_t blk = ORTA_OpenBlock(d->sid, w.data(), n, n + 1, 1);
    if (blk < 0) {
        enchant_dict_set_error(me, ORTA_ResultName(blk));
        return -1;
    }
    char found[ORTA_WORD_SIZE], other[ORTA_WORD_SIZE];
    const int16_t r = ORTA_CheckBlock(d->sid, blk, found, sizeof found, other, sizeof other);
    ORTA_CloseBlock(d->sid, blk);
    if (r < 0) {
        enchant_dict_set_error(me, ORTA_ResultName(r));
        return -1;
    }
    return r == ORTA_RESULT_END_OF_BLOCK ? 0 : 1;
}

char **Suggest(EnchantDict *me, const char *const word, size_t len, size_t *out_n_suggs) {
    const std::lock_guard<std::mutex> hold(engineLock);
    *out_n_suggs = 0;
    std::string w;
    if (!Word(word, len, &w)) return nullptr;
    // A misspelling asked for again (a document repeats many) is suggested for once.
    Dictionary *d = Of(me);
    std::vector<std::string> suggestions;
    if (const std::vector<std::string> *known = d->suggested.Find(w)) {
        suggestions = *known;
    } else {
        std::vector<char> buffer(static_cast<size_t>(kMaxSuggestions) * ORTA_WORD_SIZE + 1);
        uint16_t scores[kMaxSuggestions];
        const int16_t r = ORTA_Suggest(d->sid, w.c_str(), kSuggestDepth, buffer.data(),
                                       static_cast<int32_t>(buffer.size()), scores, kMaxSuggestions);
        if (r < 0) {
            enchant_dict_set_error(me, ORTA_ResultName(r));
            return nullptr;
        }
        for (const char *p = buffer.data(); *p; p += strlen(p) + 1)
            suggestions.push_back(orta::text::Cp1252ToUtf8(p));
        d->suggested.Keep(w, suggestions);
    }
    if (suggestions.empty()) return nullptr;
    char **list = g_new0(char *, suggestions.size() + 1);
    for (size_t i = 0; i < suggestions.size(); ++i)
        list[i] = g_strdup(suggestions[i].c_str());
    *out_n_suggs = suggestions.size();
    return list;
}

void AddToSession(EnchantDict *me, const char *const word, size_t len) {
    const std::lock_guard<std::mutex> hold(engineLock);
    Dictionary *d = Of(me);
    d->suggested.Forget();  // the word may be offered for a misspelling from now on
    std::string w;
    if (!WordToAdd(me, word, len, &w)) return;
    const int16_t r = ORTA_AddToLex(d->sid, d->session, w.c_str(), IgnoreAction, nullptr);
    if (r < 0) enchant_dict_set_error(me, ORTA_ResultName(r));
}

void AddToPersonal(EnchantDict *me, const char *const word, size_t len) {
    const std::lock_guard<std::mutex> hold(engineLock);
    Dictionary *d = Of(me);
    d->suggested.Forget();
    std::string w;
    if (!WordToAdd(me, word, len, &w)) return;
    orta::kernel::ClearFileError();
    if (d->personal < 0) {
        if (d->personalPath.empty()) {
            enchant_dict_set_error(me, "no user configuration directory for the personal dictionary");
            return;
        }
        // Enchant's configuration folder and ours in it are private to the user, as the words are.
        if (!orta::kernel::MakeDirectories(orta::kernel::DirectoryOf(d->personalPath), 0700)) {
            SetWriteError(me, ORTA_ERR_FILE_CREATE);
            return;
        }
        const int16_t lex = IsFile(d->personalPath)
                                ? ORTA_OpenLex(d->sid, d->personalPath.c_str(), 0)
                                : ORTA_CreateLex(d->sid, d->personalPath.c_str(), d->language);
        if (lex < 0) {
            SetWriteError(me, lex);
            return;
        }
        d->personal = lex;
    }
    const int16_t r = ORTA_AddToLex(d->sid, d->personal, w.c_str(), IgnoreAction, nullptr);
    if (r < 0) SetWriteError(me, r);
}

EnchantDict *RequestDict(EnchantProvider *me, const char *const tag) {
    const std::lock_guard<std::mutex> hold(engineLock);
    const char *code = tag ? orta::lang::CodeForName(tag) : nullptr;
    const std::string main = MainDictionary(code);
    if (main.empty()) return nullptr;
    auto *d = new Dictionary;
    d->sid = ORTA_OpenSession();
    int16_t r = d->sid;
    if (r >= 0) r = ORTA_OpenLex(d->sid, main.c_str(), 0);
    if (r >= 0) {
        ORTA_GetLexInfo(d->sid, r, nullptr, nullptr, &d->language);
        ORTA_SetOption(d->sid, LanguageOption, d->language);
        ORTA_SetOption(d->sid, orta::lang::LanguageOptions(d->language), 1);
        ORTA_SetOption(d->sid, SuggestionRankingOption, ORTA_RANKING_BEST);
        r = d->session = ORTA_CreateLex(d->sid, nullptr, d->language);
    }
    if (r < 0) {
        enchant_provider_set_error(me, ORTA_ResultName(r));
        if (d->sid >= 0) ORTA_CloseSession(d->sid);
        delete d;
        return nullptr;
    }
    const std::string user = UserFolder();
    if (!user.empty()) {
        const char *canonical = orta::lang::TagForCode(code);
        d->personalPath = user + "/" + (canonical ? canonical : code) + kPersonalExtension;
        // A personal dictionary that cannot be read is left alone: checking goes on without it.
        if (IsFile(d->personalPath)) {
            const int16_t lex = ORTA_OpenLex(d->sid, d->personalPath.c_str(), 0);
            d->personal = lex >= 0 ? lex : -1;
        }
    }
    EnchantDict *dict = g_new0(EnchantDict, 1);
    dict->user_data = d;
    dict->check = Check;
    dict->suggest = Suggest;
    dict->add_to_personal = AddToPersonal;
    dict->add_to_session = AddToSession;
    return dict;
}

void DisposeDict(EnchantProvider *, EnchantDict *dict) {
    const std::lock_guard<std::mutex> hold(engineLock);
    Dictionary *d = Of(dict);
    ORTA_CloseSession(d->sid);
    delete d;
    g_free(dict);
}

int DictionaryExists(EnchantProvider *, const char *const tag) {
    return tag && !MainDictionary(orta::lang::CodeForName(tag)).empty();
}

char **ListDicts(EnchantProvider *, size_t *out_n_dicts) {
    std::vector<const char *> tags;
    for (const orta::lang::LanguageTag &t : orta::lang::kLanguageTags) {
        if (!MainDictionary(t.code).empty()) tags.push_back(t.tag);
    }
    *out_n_dicts = tags.size();
    if (tags.empty()) return nullptr;
    char **list = g_new0(char *, tags.size() + 1);
    for (size_t i = 0; i < tags.size(); ++i)
        list[i] = g_strdup(tags[i]);
    return list;
}

const char *Identify(EnchantProvider *) {
    return "orta";
}
const char *Describe(EnchantProvider *) {
    return "ORTA Provider";
}
void Dispose(EnchantProvider *me) {
    g_free(me);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) EnchantProvider *init_enchant_provider(void) {
    EnchantProvider *provider = g_new0(EnchantProvider, 1);
    provider->dispose = Dispose;
    provider->request_dict = RequestDict;
    provider->dispose_dict = DisposeDict;
    provider->dictionary_exists = DictionaryExists;
    provider->identify = Identify;
    provider->describe = Describe;
    provider->list_dicts = ListDicts;
    return provider;
}
