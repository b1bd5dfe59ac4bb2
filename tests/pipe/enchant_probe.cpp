// An Enchant client for the provider tests: asks Enchant's broker for the dictionary of a tag and runs
// the commands given as arguments on it, printing what Enchant answers, the dictionary's errors too,
// which Enchant's own tools never show.
//
//   enchant_probe TAG [+WORD | =WORD | ?WORD]...
//     +WORD adds to the personal dictionary, =WORD to the session: prints "+WORD ok" or "+WORD <error>"
//     ?WORD checks: prints "?WORD correct" or "?WORD misspelled"
#include <enchant.h>
#include <stdio.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: enchant_probe TAG [+WORD | =WORD | ?WORD]...\n");
        return 2;
    }
    EnchantBroker *broker = enchant_broker_init();
    EnchantDict *dict = enchant_broker_request_dict(broker, argv[1]);
    if (!dict) {
        const char *error = enchant_broker_get_error(broker);
        printf("no dictionary for %s: %s\n", argv[1], error ? error : "none offered");
        enchant_broker_free(broker);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const char *command = argv[i];
        const char *word = command + (command[0] ? 1 : 0);
        switch (command[0]) {
            case '+':
                enchant_dict_add(dict, word, -1);
                break;
            case '=':
                enchant_dict_add_to_session(dict, word, -1);
                break;
            case '?':
                printf("%s %s\n", command,
                       enchant_dict_check(dict, word, -1) == 0 ? "correct" : "misspelled");
                continue;
            default:
                printf("%s unknown command\n", command);
                continue;
        }
        const char *error = enchant_dict_get_error(dict);
        printf("%s %s\n", command, error ? error : "ok");
    }
    enchant_broker_free_dict(broker, dict);
    enchant_broker_free(broker);
    return 0;
}
