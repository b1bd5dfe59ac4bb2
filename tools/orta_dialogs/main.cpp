// orta-dialogs: runs the options dialog, the dictionary editor or the check of a whole cookbook on a
// settings file, as the plug-in would, headless or in front of a person in the terminal.
//
//   orta-dialogs --settings ORTA.INI [--terminal] options|dictionary|selections COOKBOOK

#include <stdio.h>
#include <string.h>

#include <string>

#include "dialogs/dictionary_dialog.h"
#include "dialogs/options_dialog.h"
#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/hostdocs/cookbook.h"
#include "platform/hostutils/kr_dialog.h"
#include "plugin/spell_checker.h"
#include "resources/resources.h"
#ifdef ORTA_DIALOGS_TERMINAL
#include "platform/terminal/terminal_front_end.h"
#endif

namespace {

int Usage() {
    fprintf(stderr,
            "usage: orta-dialogs --settings FILE [--terminal] options|dictionary|selections COOKBOOK\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string settings, which, cookbookPath;
    bool terminal = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
            settings = argv[++i];
        } else if (strcmp(argv[i], "--terminal") == 0) {
            terminal = true;
        } else if (which.empty() && (strcmp(argv[i], "options") == 0 || strcmp(argv[i], "dictionary") == 0)) {
            which = argv[i];
        } else if (which.empty() && strcmp(argv[i], "selections") == 0 && i + 1 < argc) {
            which = argv[i];
            cookbookPath = argv[++i];
        } else {
            return Usage();
        }
    }
    if (settings.empty() || which.empty()) return Usage();
    if (settings.size() >= static_cast<size_t>(orta::host::kPathSize)) {
        fprintf(stderr, "orta-dialogs: settings path too long\n");
        return 2;
    }

    orta::host::SetIniFile(settings.c_str());
    const int cookie = JoinResourceChain(&orta::res::LoadDialogTemplate);
    // As the plug-in's services do: the user dictionary file made when it is missing, then every
    // setting read and the session opened on them.
    CSpellChecker checker;
    checker.Initialize();
    orta::host::LoadSettings();

#ifdef ORTA_DIALOGS_TERMINAL
    orta::term::TerminalFrontEnd front;
    if (terminal && !front.Start()) {
        fprintf(stderr, "orta-dialogs: standard input and output must be a terminal\n");
        return 1;
    }
#else
    if (terminal) {
        fprintf(stderr, "orta-dialogs: built without the terminal front end\n");
        return 1;
    }
#endif

    orta::host::SpellState &state = orta::host::TheSpellState();
    orta::win::LRESULT result = 0;
    if (which == "selections") {
        // Every recipe of the cookbook, through the exported checker as the spell service runs it.
        orta::host::Cookbook book;
        if (book.Open(cookbookPath) != orta::host::CookbookResult::kOk) {
#ifdef ORTA_DIALOGS_TERMINAL
            if (front.IsStarted()) front.Stop();
#endif
            fprintf(stderr, "orta-dialogs: %s\n", book.error().c_str());
            return 1;
        }
        const auto selection = book.Selection();
        checker.ORTA_CheckSelectionsDlg(orta::win::kNoWindow, *selection);
    } else {
        result = which == "options" ? RunOptionsDialog(state) : RunDictionaryDialog(state);
    }

#ifdef ORTA_DIALOGS_TERMINAL
    if (front.IsStarted()) front.Stop();
#endif
    state.ResetSpellState();
    LeaveResourceChain(cookie);
    printf("%ld\n", static_cast<long>(result));
    return result == orta::win::kDialogFailed ? 1 : 0;
}
