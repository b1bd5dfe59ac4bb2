// Fuzz target for the user dictionary reader and a sequence of changes on what it read: the input gives
// the words of up to 16 changes, then the file. Every result must be a known code, the dictionary
// written back must read again into the same entries (the writer's lines always parse), and every line
// written must be written again by the lexicon that reads it (kept lines and lines as read survive).
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/grow_array.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "lexicon/text_lexicon.h"
#include "platform/kernel/file.h"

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

// The lines of a written dictionary after its sentinel line (a plain list has none), in a canonical
// order: equal words, and the lines kept before them, change places each time a file is read.
std::vector<std::string> LinesOf(const std::string &path, bool plain) {
    std::string bytes;
    Require(orta::kernel::ReadWholeFile(path, size_t{1} << 28, &bytes) == orta::kernel::ReadResult::kOk);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        Require(end != std::string::npos);  // every line the writer makes ends in CR LF
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    if (!plain) {
        Require(!lines.empty());
        lines.erase(lines.begin());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct Given {
    std::vector<std::string> words;  // one change each: add, add, delete, ...
    std::string file;
};

enum Step { kRead, kWrittenBack, kChanged, kPlain, kKeptLines };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    const int ops = in.Count("word", 0, 16);
    // Words as the engine hands them over: at most 63 characters, no line structure in them, not
    // starting with the comment mark.
    for (int i = 0; i < ops; ++i) {
        std::string w;
        for (char c : in.String("word", 63))
            if (c != '\t' && c != '\r' && c != '\n' && c != '\0') w += c;
        if (!w.empty() && w[0] != '#') g.words.push_back(w);
    }
    g.file = in.Rest("file");
    return g;
}

// Whether the lexicon holds lines of its file that are no entry of it, or entry lines kept as read.
bool KeepsLines(const orta::TLex &lex) {
    if (lex.after.size) return true;
    for (uint32_t i = 0; i < lex.count; ++i) {
        const auto *e = static_cast<const orta::TLexEntry *>(GrowArray_At(&lex.entries, i));
        if (e->before.size || e->asRead.size) return true;
    }
    return false;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    const std::vector<std::string> &words = g.words;
    const std::string path = orta_fuzz::ScratchDir() + "/dict.txt";
    WriteFile(path, g.file);
    int16_t language = 0;
    Require(orta::probeLexFile(path.c_str(), &language) == 0);

    orta::TLex lex;
    Require(orta::TLex_Open(&lex, path.c_str()) == 0);
    if (lex.count > 0) reach->Got(kRead);
    if (lex.plain) reach->Got(kPlain);
    if (KeepsLines(lex)) reach->Got(kKeptLines);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        const int16_t r =
            (i % 3 == 2) ? orta::TLex_Delete(&lex, w.c_str())
                         : orta::TLex_Add(&lex, w.c_str(), static_cast<uint8_t>("aAcCie"[i % 6]), w.c_str());
        // Reading keeps 128 characters of a line; a file line that was longer may come back shorter. A
        // file with a line too long to keep refuses every change.
        Require(r == 0 || r == ORTA_ERR_NOT_FOUND || (lex.cutLine != 0 && r == ORTA_ERR_FILE_WRITE));
        if (r == 0) reach->Got(kChanged);
        char other[64];
        const int16_t found =
            orta::TLex_Find(&lex, w.c_str(), static_cast<int16_t>(i & 1), other, sizeof other);
        Require(found == ORTA_ERR_NOT_FOUND || (found >= 0 && found <= 255));
    }
    // Write it back whole and read it again: the same entries (plain lists lose only their actions),
    // and written once more, the same lines.
    if (lex.cutLine != 0) {
        Require(orta::writeLexFile(&lex) == ORTA_ERR_FILE_WRITE);
        orta::TLex_Close(&lex);
        unlink(path.c_str());
        return;
    }
    Require(orta::writeLexFile(&lex) == 0);
    const std::vector<std::string> before = Listing(lex);
    const std::vector<std::string> lines = LinesOf(path, lex.plain != 0);
    orta::TLex again;
    Require(orta::TLex_Open(&again, path.c_str()) == 0);
    Require(again.plain == lex.plain);
    if (!lex.plain && again.language == lex.language) Require(Listing(again) == before);
    Require(orta::writeLexFile(&again) == 0);
    std::vector<std::string> rewritten = LinesOf(path, again.plain != 0);
    // Equal words change places on reading, and with them the lines kept before them: a plain list may
    // then get the empty first line that keeps a comment from being its first line.
    if (again.plain && rewritten.size() == lines.size() + 1 && rewritten.front().empty())
        rewritten.erase(rewritten.begin());
    Require(rewritten == lines);
    reach->Got(kWrittenBack);
    orta::TLex_Close(&again);
    orta::TLex_Close(&lex);
    unlink(path.c_str());
}

}  // namespace

ORTA_FUZZ_TARGET(text_lexicon_fuzz, Consume, Run, {"read entries", orta_fuzz::kMainPath},
                 {"wrote the dictionary back and read it again", orta_fuzz::kMainPath},
                 {"changed entries", orta_fuzz::kBranch}, {"read a plain list", orta_fuzz::kBranch},
                 {"kept lines that are no entry", orta_fuzz::kBranch})
