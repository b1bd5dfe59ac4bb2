// orta check: checks a text file (UTF-8 unless told otherwise) interactively in the check-spelling
// dialog, in the terminal, through the exported spell checker as any host component would, and writes
// the corrected text back in its own encoding (through a replacement file, so the old text stays whole
// until the new one is complete) only when it changed, or to --output. Every byte no correction touched
// (decomposed letters, text that code page 1252 cannot hold, anything) comes back exactly as it was.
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
    "usage: orta check [--settings FILE] [--lex FILE]... [--dicts DIR] [--output FILE]\n"
    "                  [--encoding utf8|latin1|cp1252] FILE\n"
    "\n"
    "Checks the text of FILE in the check-spelling dialog in this terminal, and writes the corrected\n"
    "text back to FILE when it changed (or always to --output FILE; FILE - : from standard input, to\n"
    "standard output). A pipe can be read but not written back: it needs --output.\n"
    "The text is UTF-8 (a file that is not is refused) unless --encoding names another encoding; it is\n"
    "written back in that encoding, and not at all when a correction holds a character it lacks.\n"
    "The settings file is ORTA.INI beside the program (the build writes one naming the built\n"
    "dictionaries and a user dictionary), else the one the system profile names; --settings names\n"
    "another. --lex opens one more dictionary for this run (a name without \"/\" is looked for in the\n"
    "dictionary folder: --dicts, else $ORTA_DICTS, else the build's dicts folder).\n"
    "Exit status: 0 done, 1 the check or the write failed, 2 a usage or file error (a settings file,\n"
    "a dictionary, FILE or the output that cannot be used; nothing is checked then).\n";

struct CheckOptions {
    std::string settings;
    std::vector<std::string> lexicons;
    std::string dicts;
    std::string output;
    std::string input;
    text::Encoding encoding = text::Encoding::kUtf8;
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
        } else if (a == "--encoding") {
            if (!value(&v) || !ParseEncoding(v, &o->encoding))
                return Usage("--encoding takes utf8, latin1 or cp1252");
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

// The dictionaries named for this run, found and readable, before anything else is done.
bool FindRunLexicons(const CheckOptions &o, std::vector<std::string> *paths) {
    for (const std::string &name : o.lexicons) {
        std::string path, error;
        if (!FindDictionary({name}, o.dicts, &path, &error)) {
            PrintError("check: " + error);
            return false;
        }
        kernel::ClearFileError();
        kernel::ReadFile probe;
        if (!probe.Open(path)) {
            PrintError("check: cannot open the dictionary '" + path +
                       "': " + FileReason(path, "it cannot be read"));
            return false;
        }
        if (path.find(',') != std::string::npos) {
            PrintError("check: a dictionary path cannot hold a comma: " + path);
            return false;
        }
        paths->push_back(path);
    }
    return true;
}

// The main lexicons of the settings plus those named for this run, for the open session only.
bool AddRunLexicons(const std::vector<std::string> &paths) {
    if (paths.empty()) return true;
    host::SpellState &s = CSpellChecker::GetSpellState();
    std::string list = s.mainLexFiles;
    for (const std::string &path : paths) {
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

// Whether the path names a pipe or a socket, which can be read once but never written back.
bool IsStream(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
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
    // Everything that can be refused is refused before the dialog opens, so that nobody corrects a
    // text whose corrections cannot be kept.
    if (!o.settings.empty()) {
        kernel::ClearFileError();
        kernel::ReadFile settings;
        if (!settings.Open(o.settings)) {
            PrintError("check: cannot read the settings file '" + o.settings +
                       "': " + FileReason(o.settings, "it cannot be read"));
            return kExitUsage;
        }
    }
    std::vector<std::string> lexicons;
    if (!FindRunLexicons(o, &lexicons)) return kExitUsage;
    const bool toStandardOutput = o.output.empty() && o.input == "-";
    if (o.output.empty() && !toStandardOutput && IsStream(o.input)) {
        PrintError("check: " + DescribeInput(o.input) +
                   " is a pipe: the corrected text cannot be written back to it; name a file for it with "
                   "--output FILE");
        return kExitUsage;
    }
    text::Cp1252Text converted;
    std::string error;
    if (!ReadInputText(o.input, o.encoding, &converted, &error)) {
        PrintError("check: " + error);
        return kExitUsage;
    }
    // The check works on terminated text: everything after a NUL byte would be lost, and the file
    // written back without it.
    if (converted.bytes.find('\0') != std::string::npos) {
        PrintError("check: " + DescribeInput(o.input) +
                   " holds a NUL byte: it is not a text file; nothing checked");
        return kExitUsage;
    }
    // The file the text goes to, checked against the write policy now (a directory, a device, a
    // read-only file are refused) and replaced only at the end.
    kernel::ReplacementFile target;
    if (!toStandardOutput) {
        kernel::ClearFileError();
        if (!target.Begin(o.output.empty() ? o.input : o.output)) {
            PrintError("check: " + kernel::LastFileError() + "; nothing checked");
            return kExitUsage;
        }
    }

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
    if (!AddRunLexicons(lexicons)) {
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
    if (Placeholders(corrected) != Placeholders(converted.bytes)) {
        PrintError("check: the corrected text lost characters it cannot show; nothing written");
        return kExitFailure;
    }
    // Written back in the encoding it came in, or not at all: never a file of two encodings.
    std::string result;
    size_t at = 0;
    const bool unchanged = corrected == converted.bytes;
    converted.bytes = std::move(corrected);
    if (!text::ToText(converted, &result, &at)) {
        PrintError("check: a correction holds '" + text::Cp1252ToUtf8(converted.bytes.substr(at, 1)) +
                   "', which " + EncodingName(o.encoding) + " cannot hold; nothing written");
        return kExitFailure;
    }
    uint32_t words = 0, changed = 0, problems = 0;
    checker.ORTA_GetStatistics(&words, &changed, &problems);
    fprintf(stderr, "orta: check: %u words, %u problems, %u changes\n", words, problems, changed);
    if (toStandardOutput) {
        fwrite(result.data(), 1, result.size(), stdout);  // a failure is told when standard output closes
        return kExitOk;
    }
    if (o.output.empty() && unchanged) return kExitOk;  // unchanged: nothing to write
    kernel::ClearFileError();
    if (!target.Write(result) || !target.Finish() || !target.Commit()) {
        PrintError("check: " + kernel::LastFileError() + "; the file is as it was");
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace orta::tool
