// What the fuzz targets that read files share: a failed expectation aborts (libFuzzer then keeps the
// input), and inputs are written into one scratch directory per fuzzing process.
#ifndef ORTA_FUZZ_FUZZ_FILES_H
#define ORTA_FUZZ_FUZZ_FILES_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace orta_fuzz {

inline void Require(bool ok) {
    if (!ok) abort();
}

// The scratch directory of this process, made on first use.
inline const std::string &ScratchDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/orta-fuzz-XXXXXX";
        Require(mkdtemp(pattern) != nullptr);
        return std::string(pattern);
    }();
    return dir;
}

inline void WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    Require(f != nullptr);
    Require(fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    fclose(f);
}

}  // namespace orta_fuzz

#endif
