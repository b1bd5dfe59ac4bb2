// The seed generator: lays out every seed of fuzz/seeds.cpp through its target's own consumption and
// writes it into <corpus>/<target>/<file>, replacing what is there. `cmake --build build --target
// fuzz_seeds` runs it on fuzz/corpus/; the replay test (tests/fuzz/) fails while a seed there is stale.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "fuzz/replay.h"
#include "platform/kernel/file.h"

namespace {

bool WriteSeed(const std::string &path, const std::string &bytes) {
    orta::kernel::ClearFileError();
    orta::kernel::ReplacementFile file;
    if (file.Begin(path) && file.Write(bytes) && file.Finish() && file.Commit()) return true;
    fprintf(stderr, "fuzz_seeds: %s\n", orta::kernel::LastFileError().c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string corpus = argv[1];
    int written = 0, failed = 0;
    for (const orta_fuzz::Seed &seed : orta_fuzz::Seeds()) {
        std::string bytes, error;
        orta_fuzz::Transcript taken;
        if (!orta_fuzz::LaySeed(seed, &bytes, &taken, &error)) {
            fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
            ++failed;
            continue;
        }
        const std::string folder = corpus + "/" + seed.target;
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            fprintf(stderr, "fuzz_seeds: cannot make '%s': %s\n", folder.c_str(), strerror(errno));
            ++failed;
            continue;
        }
        if (WriteSeed(folder + "/" + seed.file, bytes))
            ++written;
        else
            ++failed;
    }
    printf("fuzz_seeds: wrote %d seeds into %s\n", written, corpus.c_str());
    return failed == 0 ? 0 : 1;
}
