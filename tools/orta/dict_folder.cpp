// The dictionary folder of the `orta` tool: the command line, the environment, or the build tree the
// executable sits in, found through /proc/self/exe so that it works from any working directory.

#include "tools/orta/dict_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orta::tool {
namespace {

bool IsFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

}  // namespace

std::string DictionaryFolder(const std::string &option) {
    if (!option.empty()) return option;
    const char *env = getenv(kDictsVariable);
    if (env && *env) return env;
    const std::string exe = ExecutableFolder();
    return exe.empty() ? "" : exe + "../../dicts";
}

std::string ResolveDictionary(const std::string &argument, const std::string &folder) {
    if (IsFile(argument) || argument.find('/') != std::string::npos || folder.empty()) return argument;
    for (const std::string &name : {argument, argument + ".lex"}) {
        const std::string path = folder + "/" + name;
        if (IsFile(path)) return path;
    }
    return argument;
}

}  // namespace orta::tool
