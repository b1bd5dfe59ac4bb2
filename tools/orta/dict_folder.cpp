// The dictionary folder of the `orta` tool: the command line, the environment, or the build tree the
// executable sits in, found through /proc/self/exe so that it works from any working directory.

#include "tools/orta/dict_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

bool IsFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsBareName(const std::string &name) {
    return name.find('/') == std::string::npos;
}

// The folder of the running executable, with its final "/", or "".
std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// "a", "a or b", "a, b or c".
std::string Alternatives(const std::vector<std::string> &items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

// Where bare names were looked for: the working directory and the dictionary folder, with what chose
// the folder, so that a person sees which setting to change.
std::string SearchedPlaces(const std::vector<std::string> &names, const std::string &option) {
    char cwd[PATH_MAX];
    const std::string here = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    std::string text = "no file " + Alternatives(names) + " in the working directory " + here;
    const std::string folder = DictionaryFolder(option);
    if (folder.empty())
        return text + ", and no dictionary folder is known (--dicts or $ORTA_DICTS names one)";
    std::vector<std::string> files;
    for (const std::string &name : names) {
        files.push_back(name);
        files.push_back(name + ".lex");
    }
    const char *env = getenv(kDictsVariable);
    const char *chosen = !option.empty() ? "--dicts" : env && *env ? "$ORTA_DICTS" : "the build";
    struct stat st;
    const bool there = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return text + ", nor " + Alternatives(files) + " in the dictionary folder " + folder + " (from " +
           chosen + (there ? ")" : ", which does not exist)");
}

}  // namespace

std::string DictionaryFolder(const std::string &option) {
    if (!option.empty()) return option;
    const char *env = getenv(kDictsVariable);
    if (env && *env) return env;
    const std::string exe = ExecutableFolder();
    return exe.empty() ? "" : exe + "../../dicts";
}

std::string ResolveDictionary(const std::string &argument, const std::string &folder) {
    if (IsFile(argument) || !IsBareName(argument) || folder.empty()) return argument;
    for (const std::string &name : {argument, argument + ".lex"}) {
        const std::string path = folder + "/" + name;
        if (IsFile(path)) return path;
    }
    return argument;
}

bool FindDictionary(const std::vector<std::string> &names, const std::string &option, std::string *path,
                    std::string *error) {
    const std::string folder = DictionaryFolder(option);
    for (const std::string &name : names) {
        const std::string found = ResolveDictionary(name, folder);
        if (IsFile(found)) {
            *path = found;
            return true;
        }
    }
    // Something that is there but is no file (a directory), or a path: opening it says what is wrong.
    struct stat st;
    if (names.empty() || !IsBareName(names[0]) || lstat(names[0].c_str(), &st) == 0) {
        *path = names.empty() ? std::string() : names[0];
        return true;
    }
    *error = "cannot open the dictionary '" + names[0] + "': " + SearchedPlaces(names, option);
    return false;
}

int16_t OpenDictionary(int16_t sid, const std::vector<std::string> &names, const std::string &option,
                       std::string *error) {
    std::string path;
    if (!FindDictionary(names, option, &path, error)) return ORTA_ERR_FILE_OPEN;
    kernel::ClearFileError();
    const int16_t lex = ORTA_OpenLex(sid, path.c_str(), 0);
    if (lex < 0)
        *error = "cannot open the dictionary '" + path + "': " + FileReason(path, ResultCodeText(lex));
    return lex;
}

}  // namespace orta::tool
