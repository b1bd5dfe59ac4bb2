// The names of the engine's result codes, for tools and messages that show a code to a person.

#include "engine/orta.h"

extern "C" const char *ORTA_ResultName(int32_t code) {
    switch (code) {
        case ORTA_OK:
            return "ORTA_OK";
        case ORTA_ERR_FAILED:
            return "ORTA_ERR_FAILED";
        case ORTA_ERR_BAD_SESSION:
            return "ORTA_ERR_BAD_SESSION";
        case ORTA_ERR_NOT_FOUND:
            return "ORTA_ERR_NOT_FOUND";
        case ORTA_ERR_FILE_OPEN:
            return "ORTA_ERR_FILE_OPEN";
        case ORTA_ERR_TOO_MANY_LEXICONS:
            return "ORTA_ERR_TOO_MANY_LEXICONS";
        case ORTA_ERR_UNKNOWN_ACTION:
            return "ORTA_ERR_UNKNOWN_ACTION";
        case ORTA_ERR_BAD_LEXICON:
            return "ORTA_ERR_BAD_LEXICON";
        case ORTA_ERR_BUFFER_TOO_SMALL:
            return "ORTA_ERR_BUFFER_TOO_SMALL";
        case ORTA_ERR_READ_ONLY:
            return "ORTA_ERR_READ_ONLY";
        case ORTA_ERR_NO_MEMORY:
            return "ORTA_ERR_NO_MEMORY";
        case ORTA_ERR_UNSUPPORTED:
            return "ORTA_ERR_UNSUPPORTED";
        case ORTA_ERR_FILE_EXISTS:
            return "ORTA_ERR_FILE_EXISTS";
        case ORTA_ERR_TOO_MANY_BLOCKS:
            return "ORTA_ERR_TOO_MANY_BLOCKS";
        case ORTA_ERR_BAD_BLOCK:
            return "ORTA_ERR_BAD_BLOCK";
        case ORTA_ERR_FILE_READ:
            return "ORTA_ERR_FILE_READ";
        case ORTA_ERR_FILE_WRITE:
            return "ORTA_ERR_FILE_WRITE";
        case ORTA_ERR_FILE_CREATE:
            return "ORTA_ERR_FILE_CREATE";
        case ORTA_ERR_LEX_FORMAT:
            return "ORTA_ERR_LEX_FORMAT";
        default:
            return code > 0 ? "ORTA_OK" : "unknown result code";
    }
}
