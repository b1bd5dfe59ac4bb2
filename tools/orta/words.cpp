// orta words FILE: shows how the engine cuts a text (UTF-8 unless told otherwise) into words. Each word
// is printed with the block cursor where it starts; since the text inside is one byte per character,
// that offset counts characters.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/orta.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/engine_session.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

constexpr char kWordsUsage[] =
    "usage: orta words [--encoding utf8|latin1|cp1252] FILE\n"
    "\n"
    "Lists the words of the text in FILE (- reads standard input; a pipe is read to its end) as the\n"
    "engine reads them, one line each in UTF-8: the offset of the word in characters, a tab and the\n"
    "word. The last line is \"N words\". The text is UTF-8 (a file that is not is refused) unless\n"
    "--encoding names another encoding.\n";

int Usage(const std::string &message) {
    PrintError("words: " + message);
    fputs(kWordsUsage, stderr);
    return kExitUsage;
}

int EngineFailure(const char *what, int code) {
    PrintError(std::string(what) + ": " + ResultCodeText(code));
    return kExitFailure;
}

}  // namespace

int RunWords(const Args &args) {
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        fputs(kWordsUsage, stdout);
        return kExitOk;
    }
    text::Encoding encoding = text::Encoding::kUtf8;
    size_t first = 0;
    if (args.size() == 3 && args[0] == "--encoding") {
        if (!ParseEncoding(args[1], &encoding)) return Usage("--encoding takes utf8, latin1 or cp1252");
        first = 2;
    }
    if (args.size() != first + 1 || (args[first].size() > 1 && args[first][0] == '-'))
        return Usage("expected one FILE (- for standard input)");

    const std::string path(args[first]);
    std::string error;
    text::Cp1252Text text;
    if (!ReadInputText(path, encoding, &text, &error)) {
        PrintError("words: " + error);
        return kExitFailure;
    }

    EngineSession session;
    const int16_t sid = session.Open();
    if (sid < 0) return EngineFailure("cannot open an engine session", sid);

    // The input limit keeps length + 1 within 32 bits; the block works on its own copy.
    std::string bytes = text::SeparatedForReading(text);
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    const int16_t blk = ORTA_OpenBlock(sid, bytes.data(), length, length + 1, 1);
    if (blk < 0) return EngineFailure("cannot open a block on the text", blk);

    Output out;
    char word[ORTA_WORD_SIZE];
    for (;;) {
        const int16_t got = ORTA_GetBlockWord(sid, blk, word, sizeof word);
        if (got == ORTA_ERR_NOT_FOUND) break;
        if (got < 0) return EngineFailure("cannot read a word", got);
        uint32_t cursor = 0, extent = 0;
        const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &cursor, &extent);
        if (kind < 0) return EngineFailure("cannot read the block cursor", kind);
        // A word of another kind than plain (one with a letter the code page lacks, a run longer than
        // the buffer, an address) is shown whole, as the text holds it.
        out.Write(std::to_string(cursor) + '\t' +
                  (kind == ORTA_WORD_PLAIN ? text::Cp1252ToUtf8(word)
                                           : text::SourceUtf8(text, cursor, cursor + extent)) +
                  '\n');
        const int16_t next = ORTA_NextBlockWord(sid, blk);
        if (next == ORTA_ERR_NOT_FOUND) break;
        if (next < 0) return EngineFailure("cannot move to the next word", next);
    }

    uint32_t count = 0;
    const int16_t info = ORTA_GetBlockInfo(sid, blk, nullptr, nullptr, nullptr, &count);
    if (info < 0) return EngineFailure("cannot count the words", info);
    out.Write(std::to_string(count) + " words\n");
    return out.Close() ? kExitOk : kExitFailure;
}

}  // namespace orta::tool
