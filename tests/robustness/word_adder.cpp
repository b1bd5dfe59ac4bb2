// A small host component for the robustness tests: it links the plug-in's code, opens the spell
// checker on a settings file as a host would, and adds the words of its standard input (one a line) to
// the user dictionary, answering each on standard output as soon as the engine has answered:
// "+word" when the word is in the file, "!word code reason" when it is not.
//
//   robustness_word_adder SETTINGS USER_DICTIONARY < words
#include <stdio.h>
#include <string.h>

#include <string>

#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "plugin/spell_checker.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs("usage: robustness_word_adder SETTINGS USER_DICTIONARY < words\n", stderr);
        return 2;
    }
    CSpellChecker checker;
    checker.ORTA_SetIniFile(argv[1]);
    checker.Initialize();
    // Each of these reloads the settings and so opens a fresh session: asked once, then kept.
    const int16_t sid = checker.ORTA_GetSid();
    const int16_t lex = checker.ORTA_GetLexId(argv[2]);
    if (sid < 0 || lex < 0) {
        printf("!open %d %d\n", sid, lex);
        return 1;
    }
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (!line[0]) continue;
        orta::kernel::ClearFileError();
        const int16_t rc = ORTA_AddToLex(sid, lex, line, IgnoreAction, nullptr);
        if (rc == 0)
            printf("+%s\n", line);
        else
            printf("!%s %d %s\n", line, rc, orta::kernel::LastFileError().c_str());
        fflush(stdout);
    }
    return 0;
}
