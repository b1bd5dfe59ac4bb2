/* ORTA spelling engine: the one public contract of the engine and its lexicons.
 * Everything outside engine/ and lexicon/ reaches them through this header (and orta_chars.h for the
 * character tables); it is C-compatible so that any front end can call it.
 *
 * Conventions
 *  1. Strings are 8-bit code page 1252 and terminated; every byte is read as unsigned.
 *  2. Results are signed: zero or more is success (an identifier, a count, a byte, a position or 0),
 *     a negative value is one of the ORTA_ERR_ codes below. Option calls return 32-bit values,
 *     ORTA_DelBlockWord a 32-bit text position, everything else 16-bit.
 *  3. Every entry point takes the session identifier first and checks its identifiers before anything
 *     else; a bad one gives ORTA_ERR_BAD_SESSION / _BAD_BLOCK / _BAD_LEXICON and one log line
 *     "<entry point>: bad session id %hd" (block id, lex id).
 *  4. A failure returns one code and, where the entry point names a log line for it, writes that one
 *     line to the diagnostic log (when it is on). Not finding a word or a further word is no line.
 *  5. Buffers come with their sizes; results are cut silently to them unless the entry point says it
 *     reports ORTA_ERR_BUFFER_TOO_SMALL. A size of 0 means nothing is written.
 *  6. The engine is called from one thread at a time and takes no locks, except the system-wide
 *     "ORTA_Mutex" held while ORTA_OpenSession claims a slot.
 */
#ifndef ORTA_ENGINE_ORTA_H
#define ORTA_ENGINE_ORTA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes: one table for every layer ---------------------------------------------------- */
#define ORTA_OK 0
#define ORTA_ERR_FAILED (-1)            /* no free session slot */
#define ORTA_ERR_BAD_SESSION (-2)       /* session id out of range or its slot empty */
#define ORTA_ERR_NOT_FOUND (-3)         /* word not in lexicon; no (further) word in block; empty segment */
#define ORTA_ERR_FILE_OPEN (-4)         /* a lexicon file could not be opened */
#define ORTA_ERR_TOO_MANY_LEXICONS (-5) /* all 32 lexicon slots in use */
#define ORTA_ERR_UNKNOWN_ACTION (-6)    /* action code is not one of the six lexicon actions */
#define ORTA_ERR_BAD_LEXICON (-7)       /* lexicon id out of range or its slot empty */
#define ORTA_ERR_BUFFER_TOO_SMALL (-8)  /* caller's buffer or a block's capacity too small */
#define ORTA_ERR_READ_ONLY (-9)         /* the lexicon cannot be changed (compressed) */
#define ORTA_ERR_NO_MEMORY (-12)        /* allocation failed, or a segment exceeds its budget */
#define ORTA_ERR_UNSUPPORTED (-13)      /* not available for this kind of lexicon; a value an option lacks */
#define ORTA_ERR_FILE_EXISTS (-14)      /* the file of a lexicon to be created exists */
#define ORTA_ERR_TOO_MANY_BLOCKS (-15)  /* all 4 block slots in use */
#define ORTA_ERR_BAD_BLOCK (-16)        /* block id out of range or its slot empty */
#define ORTA_ERR_FILE_READ (-22)        /* a compressed lexicon's tables could not be read */
#define ORTA_ERR_FILE_WRITE (-23)       /* a text lexicon file could not be written, removed or moved */
#define ORTA_ERR_FILE_CREATE (-24)      /* a file could not be created, or a lexicon reopened */
#define ORTA_ERR_LEX_FORMAT (-26)       /* a lexicon file is not in a known format or is damaged */

/* Names for people and settings. The name of a result code ("ORTA_ERR_NOT_FOUND"; any value above 0
 * is a success, "ORTA_OK"); the bit of an option named as in the option table ("SplitWords", compared
 * without case; 0 for an unknown name) and the name of one bit (null if none); the name of one check
 * result flag ("MISSPELLED", null if none). */
const char *ORTA_ResultName(int32_t code);
uint32_t ORTA_OptionBit(const char *name);
const char *ORTA_OptionName(uint32_t bit);
const char *ORTA_FlagName(uint32_t flag);

/* ---- Table sizes ---------------------------------------------------------------------------------- */
#define ORTA_MAX_SESSIONS 16
#define ORTA_MAX_LEXICONS 32
#define ORTA_MAX_BLOCKS 4
#define ORTA_WORD_SIZE 64 /* working copies of words: at most 63 characters and the terminator */

/* ---- Check result flags (ORTA_CheckBlock) --------------------------------------------------------- */
#define ORTA_RESULT_MISSPELLED 1
#define ORTA_RESULT_AUTO_CHANGE 2
#define ORTA_RESULT_CONDITIONAL_CHANGE 4
#define ORTA_RESULT_CAPITALIZATION 8
#define ORTA_RESULT_MIXED_CASE 16
#define ORTA_RESULT_MIXED_DIGITS 32
#define ORTA_RESULT_END_OF_BLOCK 64
#define ORTA_RESULT_DOUBLED_WORD 128

/* ---- Option bits of a session's option mask ------------------------------------------------------- */
enum OrtaOptionBit {
    IgnoreCappedWords = 0x1,
    IgnoreMixedCase = 0x2,
    IgnoreMixedDigits = 0x4,
    IgnoreAllCapsWords = 0x8,
    ReportUncappedWords = 0x10,
    ReportMixedCase = 0x20,
    ReportMixedDigits = 0x40,
    CheckSpelling = 0x80,
    ReportDoubledWords = 0x100,
    CaseSensitive = 0x200,
    SplitHyphenatedWords = 0x400,
    SplitContractedWords = 0x800,
    SplitWords = 0x1000,
    SuggestSplitWords = 0x2000,
    PhoneticSuggestions = 0x4000,
    TypographicalSuggestions = 0x8000,
    StripPossessives = 0x10000,
    /* Interpreted by the engine above the host's field bits (0x20000-0x8000000); both off by default.
     * IgnoreQuantities: a number with a unit, ordinal, time, dimension or decade suffix is correct.
     * IgnoreAddresses: URLs, e-mail addresses and file paths are passed over whole. */
    IgnoreQuantities = 0x10000000,
    IgnoreAddresses = 0x20000000,
};
/* The other bits from 0x20000 up are stored and returned but never interpreted by the engine. */

#define ORTA_DEFAULT_OPTIONS \
    0x18680u                       /* StripPossessives|TypographicalSuggestions|SplitHyphenated|Case|Check */
#define LanguageOption 0x80000002u /* value option: the session's language */
#define SuggestionRankingOption 0x80000003u /* value option: how ORTA_Suggest orders its suggestions */
#define ORTA_RANKING_SPECIFIED 0 /* by the spelling and sound scores alone (the default) */
#define ORTA_RANKING_BEST 1      /* by weighted edits, sound, commonness and what the session has seen */
#define ORTA_DEFAULT_LANGUAGE 0x616D /* "am" */
#define ORTA_ANY_LANGUAGE 0x7878     /* "xx" */

/* ---- Action codes of text-lexicon entries --------------------------------------------------------- */
enum OrtaAction {
    AutoChange = 97,                    /* 'a' */
    AutoChangePreserveCase = 65,        /* 'A' */
    ConditionalChange = 99,             /* 'c' */
    ConditionalChangePreserveCase = 67, /* 'C' */
    IgnoreAction = 105,                 /* 'i' */
    ExcludeAction = 101,                /* 'e' */
};

/* ---- Sessions ------------------------------------------------------------------------------------- */

/* Claims the first free slot of the 16. Returns the session id (0-15), ORTA_ERR_FAILED when all are in
 * use, or ORTA_ERR_NO_MEMORY. A new session has language 0x616D and options ORTA_DEFAULT_OPTIONS. */
int16_t ORTA_OpenSession(void);

/* Closes every open lexicon (slots 0-31), then every open block (0-3), then frees the session. 0. */
int16_t ORTA_CloseSession(int16_t sid);

/* LanguageOption: the language, sign-extended. SuggestionRankingOption: the ranking (0 or 1). Any other
 * code: 1 if any of its bits is set, else 0. */
int32_t ORTA_GetOption(int16_t sid, uint32_t option);

/* LanguageOption: stores the low 16 bits of value, returns the previous language.
 * SuggestionRankingOption: stores ORTA_RANKING_SPECIFIED (a new session's) or ORTA_RANKING_BEST and
 * returns the previous ranking; any other value is refused with ORTA_ERR_UNSUPPORTED ("ORTA_SetOption:
 * unknown suggestion ranking %lu"), the ranking unchanged. While the ranking is Best, ORTA_CheckBlock
 * keeps a record of the words the session's lexicons find correct, which the ranking reads; leaving
 * Best forgets it. Any other code:
 * returns the previous state of its bits (1 if any was set), then sets them all (value != 0) or clears
 * them all (value == 0). */
int32_t ORTA_SetOption(int16_t sid, uint32_t option, uint32_t value);

/* ---- Text blocks ---------------------------------------------------------------------------------- */

/* Opens a block on length bytes of text (any byte values; not terminated). capacity is the size of the
 * buffer; an edit must keep the length strictly below it. copy != 0: the block works on its own copy of
 * capacity bytes; copy == 0: it edits the caller's buffer, which must stay valid until the block closes.
 * Returns the block id (0-3), ORTA_ERR_TOO_MANY_BLOCKS, ORTA_ERR_NO_MEMORY or ORTA_ERR_BUFFER_TOO_SMALL
 * (capacity below length), or ORTA_ERR_NO_MEMORY (also for a capacity above 2^31 - 1, since offsets
 * are returned as non-negative 32-bit values). The cursor starts on the first letter or digit. */
int16_t ORTA_OpenBlock(int16_t sid, char *text, uint32_t length, uint32_t capacity, int16_t copy);

/* Frees the block (and its copy, if it made one). 0. */
int16_t ORTA_CloseBlock(int16_t sid, int16_t blk);

/* Reads the word at the cursor into word (cut to size - 1 characters; size 0 writes nothing). Returns
 * the text byte right after the word as returned (0-255, 0 at the end of the text), or
 * ORTA_ERR_NOT_FOUND when no word is left. The cursor does not move. */
int16_t ORTA_GetBlockWord(int16_t sid, int16_t blk, char *word, int16_t size);

/* Kinds of the word at a block's cursor (ORTA_GetBlockWordExtent). Every kind is one word for reading,
 * moving, counting, replacing and checking. */
/* PLAIN: checked as usual. FOREIGN: a run of word characters touching a byte 0x81 (the placeholder that
 * front ends put for a character code page 1252 lacks), never checked. ADDRESS: with IgnoreAddresses, a
 * URL, e-mail address or file path, never checked. LONG: more than 63 characters, reported misspelled
 * once, with no suggestions. */
#define ORTA_WORD_PLAIN 0
#define ORTA_WORD_FOREIGN 1
#define ORTA_WORD_ADDRESS 2
#define ORTA_WORD_LONG 3

/* Where the word at the cursor lies: its offset and its whole length (however long; an address or a
 * foreign run is one word), written to each output that is not null. The length is what moving on steps
 * over and a replacement replaces (for a plain word, what a 64-byte read takes: a larger buffer may also
 * read the final full stop of an abbreviation of exactly 63 characters). Returns the word's kind, or
 * ORTA_ERR_NOT_FOUND when no word is left. The cursor does not move. */
int16_t ORTA_GetBlockWordExtent(int16_t sid, int16_t blk, uint32_t *start, uint32_t *length);

/* Moves the cursor to the first letter or digit of the next word, past all of the current one whatever
 * its kind or length. 0, or ORTA_ERR_NOT_FOUND when the block is exhausted. Keeps the link to the
 * previous word unless punctuation lies between them or the previous word is not ORTA_WORD_PLAIN. */
int16_t ORTA_NextBlockWord(int16_t sid, int16_t blk);

/* Replaces the word at the cursor with text (which may lie in the block's own buffer): a plain word as
 * a 64-byte read takes it, a word of any other kind all of its extent. 0, ORTA_ERR_NOT_FOUND,
 * or ORTA_ERR_BUFFER_TOO_SMALL when the new length would not be below the capacity (the text is then
 * unchanged). The cursor is left on the first byte of the new text. */
int16_t ORTA_ReplaceBlockWord(int16_t sid, int16_t blk, const char *text);

/* Deletes the word at the cursor together with the white space before it; the deleted bytes go to
 * deleted (cut to size - 1; may be null or size 0). Returns the offset at which bytes were removed, or
 * ORTA_ERR_NOT_FOUND. */
int32_t ORTA_DelBlockWord(int16_t sid, int16_t blk, char *deleted, int16_t size);

/* Writes each output that is not null: length, capacity, cursor, and the number of words in the whole
 * block (cursor and previous-word link are left as they were). 0. */
int16_t ORTA_GetBlockInfo(int16_t sid, int16_t blk, uint32_t *length, uint32_t *capacity, uint32_t *cursor,
                          uint32_t *wordCount);

/* ---- Checking ------------------------------------------------------------------------------------ */

/* Checks the block from its cursor on and stops at the first word with something to report (a foreign
 * word or an address never has; a long word is misspelled unless a skip rule passes over it); the
 * word goes to word (cut to wordSize - 1), its other word (the replacement, or a copy of the word) to
 * otherWord (cut to otherWordSize - 1; size 0 writes none). Returns the ORTA_RESULT_ flags (never 0),
 * ORTA_RESULT_END_OF_BLOCK alone when no word is left, or a result code. The cursor stays on the word
 * reported: the caller moves on with ORTA_NextBlockWord. */
int16_t ORTA_CheckBlock(int16_t sid, int16_t blk, char *word, int16_t wordSize, char *otherWord,
                        int16_t otherWordSize);

/* ---- Suggestions --------------------------------------------------------------------------------- */

/* Proposes replacements for word (as found in the text), best first, at most maxCount of them: the
 * words of every lexicon that score at least 1 by spelling (TypographicalSuggestions) and by sound
 * (PhoneticSuggestions), the replacements that text lexicons store for the word (score 99), and the word
 * cut into two correct words (SuggestSplitWords); words a text lexicon excludes are left out. depth (its
 * low 16 bits, signed; 0-100) widens the search of compressed lexicons, 100 searching them whole.
 * suggestions receives each word terminated, in the case pattern of word, then one more terminator
 * (size above 0: an empty list at least); scores[i] the score (0-100) of word i. 0, also with no
 * suggestion; ORTA_ERR_NO_MEMORY ("ORTA_Suggest: out of memory"; an empty list); or
 * ORTA_ERR_BUFFER_TOO_SMALL ("ORTA_Suggest: buffer too small"; the words written so far, the list
 * unterminated). maxCount * 64 + 1 bytes always suffice. A word without a letter or digit, or longer
 * than 63 characters (a run no lexicon word resembles), gets an empty list. */
int16_t ORTA_Suggest(int16_t sid, const char *word, uint32_t depth, char *suggestions, int32_t size,
                     uint16_t *scores, int16_t maxCount);

/* ---- Lexicons ------------------------------------------------------------------------------------- */
/* A session consults its lexicons in slot order: 0 to 31. Words given to ORTA_AddToLex and
 * ORTA_FindLexWord are used as working words (at most 63 characters, without a possessive ending when
 * StripPossessives is on); ORTA_DelFromLex uses the word as given. */

/* Opens an existing file: a compressed lexicon when it is one, else a text lexicon (any readable
 * file is). budget: bytes for a compressed lexicon's segments, 0 for no limit. The lexicon id (0-31),
 * ORTA_ERR_TOO_MANY_LEXICONS, ORTA_ERR_NO_MEMORY, or the probe's or the kind's code. */
int16_t ORTA_OpenLex(int16_t sid, const char *path, uint32_t budget);

/* Creates a text lexicon: with a path, a new file (refused if it exists); null: a temporary lexicon
 * in memory only. The lexicon id or a result code. */
int16_t ORTA_CreateLex(int16_t sid, const char *path, uint16_t language);

/* Closes the lexicon in slot lex and empties the slot; nothing is written. 0. */
int16_t ORTA_CloseLex(int16_t sid, int16_t lex);

/* Removes every word of a text lexicon (and rewrites its file). 0, ORTA_ERR_READ_ONLY or a file code. */
int16_t ORTA_ClearLex(int16_t sid, int16_t lex);

/* Adds the word with one of the six actions and an other word (may be null), replacing an entry of
 * exactly this word. 0, ORTA_ERR_READ_ONLY, ORTA_ERR_UNKNOWN_ACTION, or a memory or file code. */
int16_t ORTA_AddToLex(int16_t sid, int16_t lex, const char *word, uint16_t action, const char *otherWord);

/* Removes the entry of exactly this word. 0, ORTA_ERR_NOT_FOUND, ORTA_ERR_READ_ONLY or a file code. */
int16_t ORTA_DelFromLex(int16_t sid, int16_t lex, const char *word);

/* Looks the word up (case-sensitively when the session has CaseSensitive). The entry's action code
 * (0-255; IgnoreAction for a compressed lexicon) with its other word in otherWord, or
 * ORTA_ERR_NOT_FOUND, or the code of a dictionary segment that could not be loaded. */
int16_t ORTA_FindLexWord(int16_t sid, int16_t lex, const char *word, char *otherWord, int16_t size);

/* Lists a text lexicon into buffer: word TAB action other-word NUL ..., then one more NUL. The number
 * of entries, ORTA_ERR_BUFFER_TOO_SMALL, or ORTA_ERR_UNSUPPORTED for a compressed lexicon. */
int32_t ORTA_GetLex(int16_t sid, int16_t lex, char *buffer, uint32_t size);

/* Writes each output given: the size ORTA_GetLex needs (0 for a compressed lexicon), the format (0
 * compressed, 1 text) and the language. 0. */
int16_t ORTA_GetLexInfo(int16_t sid, int16_t lex, uint32_t *size, uint16_t *format, uint16_t *language);

/* ---- Diagnostic log ------------------------------------------------------------------------------- */
/* Each line is "HH:MM:SS " + the printf-formatted message + "\n", appended by one open and one close of
 * the file, so it is on disk when the call returns. A file that cannot be opened, or is not a regular
 * file, loses the line silently. An empty file name turns a writer off (the state at load). Numbers
 * of 32 bits are logged with "%lu" and passed as unsigned long. */

/* The engine's and the lexicons' writer. */
void DebugLog(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* The host layer's writer: the same line format, its own file name. */
void DebugLogU(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* Sets the engine log file (at most 515 characters kept). A non-empty name writes the two start lines
 * "Debugging started at <calendar time>" (followed by an empty line) and "ORTA version: <n>". */
void SetDebugFile(const char *name);

/* Sets the host layer's log file (at most 259 characters kept); writes nothing. */
void SetDebugFileU(const char *name);

/* The version number taken from the revision text ("12"), cut to size - 1 characters. */
void GetVersionText(char *buffer, int16_t size);

#ifdef __cplusplus
}
#endif

#endif /* ORTA_ENGINE_ORTA_H */
