// Fuzz target for the user dictionary reader and a sequence of changes on what it read. The input's
// first bytes choose the operations; the rest is the file. Every result must be a known code, and the
// dictionary written back must read again into the same entries (the writer's lines always parse).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "lexicon/text_lexicon.h"

namespace {

using orta_fuzz::Require;
using orta_fuzz::WriteFile;

// The entries as listed, in a canonical order: equal words come back from a file in reverse order,
// since each one read is put before those equal to it.
std::vector<std::string> Listing(const orta::TLex &lex) {
    uint32_t size = 0;
    orta::TLex_Size(&lex, &size);
    std::vector<char> buffer(size);
    Require(orta::TLex_List(&lex, buffer.data(), size) == static_cast<int32_t>(lex.count));
    std::vector<std::string> entries;
    for (const char *p = buffer.data(); *p; p += strlen(p) + 1)
        entries.emplace_back(p);
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int ops = in.ConsumeIntegralInRange(0, 16);
    std::vector<std::string> words;
    // Words as the engine hands them over: at most 63 characters, no line structure in them, not
    // starting with the comment mark.
    for (int i = 0; i < ops; ++i) {
        std::string w;
        for (char c : in.ConsumeRandomLengthString(63))
            if (c != '\t' && c != '\r' && c != '\n' && c != '\0') w += c;
        if (!w.empty() && w[0] != '#') words.push_back(w);
    }
    const std::string file = in.ConsumeRemainingBytesAsString();

    const std::string path = orta_fuzz::ScratchDir() + "/dict.txt";
    WriteFile(path, file);
    int16_t language = 0;
    Require(orta::probeLexFile(path.c_str(), &language) == 0);

    orta::TLex lex;
    Require(orta::TLex_Open(&lex, path.c_str()) == 0);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        const int16_t r =
            (i % 3 == 2) ? orta::TLex_Delete(&lex, w.c_str())
                         : orta::TLex_Add(&lex, w.c_str(), static_cast<uint8_t>("aAcCie"[i % 6]), w.c_str());
        // Reading keeps 128 characters of a line; a file line that was longer may come back shorter.
        Require(r == 0 || r == ORTA_ERR_NOT_FOUND);
        char other[64];
        const int16_t found =
            orta::TLex_Find(&lex, w.c_str(), static_cast<int16_t>(i & 1), other, sizeof other);
        Require(found == ORTA_ERR_NOT_FOUND || (found >= 0 && found <= 255));
    }
    // Write it back whole and read it again: the same entries (plain lists lose only their actions).
    Require(orta::writeLexFile(&lex) == 0);
    const std::vector<std::string> before = Listing(lex);
    orta::TLex again;
    Require(orta::TLex_Open(&again, path.c_str()) == 0);
    if (!lex.plain && again.language == lex.language) Require(Listing(again) == before);
    orta::TLex_Close(&again);
    orta::TLex_Close(&lex);
    unlink(path.c_str());
    return 0;
}
