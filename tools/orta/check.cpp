// orta check: checks a UTF-8 text file interactively in the check-spelling dialog, in the terminal,
// through the exported spell checker as any host component would, and writes the corrected text back
// (through a replacement file, so the old text stays whole until the new one is complete) only when it
// changed, or to --output. Text that code page 1252 cannot hold comes back exactly as it was.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/controller.h"
#include "host/settings.h"
#include "platform/kernel/file.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/text/cp1252.h"
#include "plugin/spell_checker.h"
#include "tools/orta/commands.h"
#include "tools/orta/dict_folder.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

constexpr char kCheckUsage[] =
    "usage: orta check [--settings FILE] [--lex FILE]... [--dicts DIR] [--output FILE] FILE\n"
    "\n"
    "Checks the UTF-8 text of FILE in the check-spelling dialog in this terminal, and writes the\n"
    "corrected text back to FILE when it changed (or always to --output FILE).\n"
    "The settings file is ORTA.INI beside the program (the build writes one naming the built\n"
    "dictionaries and a user dictionary), else the one the system profile names; --settings names\n"
    "another. --lex opens one more dictionary for this run (a name without \"/\" is looked for in the\n"
    "dictionary folder: --dicts, else $ORTA_DICTS, else the build's dicts folder).\n"
    "Exit status: 0 done, 1 the check or the write failed, 2 a usage or file error.\n";

struct CheckOptions {
    std::string settings;
    std::vector<std::string> lexicons;
    std::string dicts;
    std::string output;
    std::string input;
};

int Usage(const std::string &message) {
    PrintError("check: " + message);
    fputs(kCheckUsage, stderr);
    return kExitUsage;
}

int Parse(const Args &args, CheckOptions *o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size()) return false;
            *out = std::string(args[++i]);
            return !out->empty();
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            fputs(kCheckUsage, stdout);
            return kExitOk;
        } else if (a == "--settings") {
            if (!value(&o->settings)) return Usage("--settings takes a file");
        } else if (a == "--lex") {
            if (!value(&v)) return Usage("--lex takes a dictionary");
            o->lexicons.push_back(v);
        } else if (a == "--dicts") {
            if (!value(&o->dicts)) return Usage("--dicts takes a folder");
        } else if (a == "--output") {
            if (!value(&o->output)) return Usage("--output takes a file");
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown argument '" + std::string(a) + "'");
        } else if (!o->input.empty()) {
            return Usage("one FILE at a time");
        } else {
            o->input = std::string(a);
        }
    }
    if (o->input.empty()) return Usage("no FILE given");
    if (o->settings.size() >= static_cast<size_t>(host::kPathSize)) return Usage("--settings path too long");
    return -1;
}

// The main lexicons of the settings plus those named for this run, for the open session only.
bool AddRunLexicons(const CheckOptions &o) {
    if (o.lexicons.empty()) return true;
    host::SpellState &s = CSpellChecker::GetSpellState();
    std::string list = s.mainLexFiles;
    const std::string folder = DictionaryFolder(o.dicts);
    for (const std::string &name : o.lexicons) {
        const std::string path = ResolveDictionary(name, folder);
        if (path.find(',') != std::string::npos) {
            PrintError("check: a dictionary path cannot hold a comma: " + path);
            return false;
        }
        if (!list.empty()) list += ',';
        list += path;
    }
    if (list.size() >= static_cast<size_t>(host::kFileListSize)) {
        PrintError("check: too many dictionaries for one list");
        return false;
    }
    s.UseMainLexFiles(list.c_str());
    return true;
}

// Replaces the file that path names under the file layer's write policy (through links, keeping its
// rights; a new file gets the rights the user's mask leaves).
bool WriteText(const std::string &path, const std::string &bytes, std::string *error) {
    kernel::ReplacementFile out;
    if (out.Begin(path) && out.Write(bytes) && out.Finish() && out.Commit()) return true;
    *error = kernel::LastFileError();
    return false;
}

size_t Placeholders(const std::string &cp1252) {
    size_t n = 0;
    for (const char c : cp1252)
        n += static_cast<unsigned char>(c) == text::kPlaceholder;
    return n;
}

}  // namespace

int RunCheck(const Args &args) {
    CheckOptions o;
    if (const int status = Parse(args, &o); status >= 0) return status;
    std::string original, error;
    if (!ReadInputFile(o.input, &original, &error)) {
        PrintError("check: " + error);
        return kExitUsage;
    }
    // The check works on terminated text: everything after a NUL byte would be lost, and the file
    // written back without it.
    if (original.find('\0') != std::string::npos) {
        PrintError("check: " + o.input + " holds a NUL byte: it is not a text file; nothing checked");
        return kExitUsage;
    }
    const text::Cp1252Text converted = text::FromUtf8(original);

    term::TerminalFrontEnd front;
    if (!front.Start()) {
        PrintError("check: needs a terminal on standard input and output");
        return kExitFailure;
    }
    CSpellChecker checker;
    if (!o.settings.empty()) checker.ORTA_SetIniFile(o.settings.c_str());
    checker.Initialize();
    checker.ORTA_GetSid();  // loads the settings: the session opens with every configured lexicon
    int status = kExitOk;
    std::string corrected;
    if (!AddRunLexicons(o)) {
        status = kExitUsage;
    } else {
        // Room for the corrections: the check's own buffer grows by at most a quarter or 256 bytes.
        const size_t length = converted.bytes.size();
        std::vector<char> buffer(length + length / 2 + 1024);
        memcpy(buffer.data(), converted.bytes.data(), length);
        host::SPELL_CHECK_DLG_INFO record{};
        record.state = &CSpellChecker::GetSpellState();
        record.editCtrl = win::kNoWindow;
        record.showContext = 1;
        const int32_t r =
            checker.checkBlock(record, win::kNoWindow, buffer.data(), static_cast<int32_t>(length),
                               static_cast<int32_t>(buffer.size()));
        corrected.assign(buffer.data(), static_cast<size_t>(r));
    }
    front.Stop();
    if (status != kExitOk) return status;

    // Every character the code page cannot hold must still have its place, or it cannot be put back.
    if (Placeholders(corrected) != converted.aside.size()) {
        PrintError("check: the corrected text lost characters it cannot show; nothing written");
        return kExitFailure;
    }
    const std::string result = text::ToUtf8(corrected, converted.aside);
    uint32_t words = 0, changed = 0, problems = 0;
    checker.ORTA_GetStatistics(&words, &changed, &problems);
    fprintf(stderr, "orta: check: %u words, %u problems, %u changes\n", words, problems, changed);
    const std::string target = o.output.empty() ? o.input : o.output;
    if (o.output.empty() && (result == original || o.input == "-")) {
        if (o.input == "-") fwrite(result.data(), 1, result.size(), stdout);
        return kExitOk;
    }
    if (!WriteText(target, result, &error)) {
        PrintError("check: " + error);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace orta::tool
