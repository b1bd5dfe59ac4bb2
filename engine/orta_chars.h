/* Character classes, case forms and bounded strings of code page 1252: the only place where the engine,
 * the lexicons and the dictionary editor's import reader decide what a byte is. No locale function is
 * ever used for this. Public beside orta.h; C-compatible.
 *
 * Every function reads bytes as unsigned. Every function that writes takes the size of its destination
 * and never writes more than size bytes, terminator included; a size of 0 writes nothing.
 */
#ifndef ORTA_ENGINE_ORTA_CHARS_H
#define ORTA_ENGINE_ORTA_CHARS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Class bits of CharClass. */
#define CC_LETTER 0x01
#define CC_DIGIT 0x02
#define CC_PUNCT 0x04
#define CC_SPACE 0x08
#define CC_LOWER 0x10
#define CC_UPPER 0x20
#define CC_VOWEL 0x40

/* The two bytes that count as the word apostrophe: ' and the right single quotation mark. */
#define ORTA_APOSTROPHE 0x27
#define ORTA_RIGHT_QUOTE 0x92

/* One class set per byte value. */
extern const uint8_t CharClass[256];
/* The plain small letter a-z that each letter stands for; 0 for everything else. */
extern const uint8_t BaseLetter[256];

int IsApostrophe(uint8_t c); /* 0x27 or 0x92 */
int HasApostrophe(const char *word);
/* Writes every apostrophe of word, in place, as the one byte given (0x27 or 0x92). */
void SetApostrophes(char *word, uint8_t apostrophe);
/* Gives other, in place, the apostrophe that written uses, when written holds apostrophes of one kind
 * only: a replacement keeps the apostrophe the person typed. Otherwise other is left as it is. */
void MatchApostrophes(const char *written, char *other);
int IsWordStartChar(uint8_t c); /* CC_LETTER or CC_DIGIT */
/* The same two tests for loops that take them once a byte (the block scan): the one definition both
 * the functions and those loops use. */
#define ORTA_IS_APOSTROPHE(c) ((c) == ORTA_APOSTROPHE || (c) == ORTA_RIGHT_QUOTE)
#define ORTA_IS_WORD_START(c) ((CharClass[(uint8_t)(c)] & (CC_LETTER | CC_DIGIT)) != 0)

/* The one case mapping of the engine: capitals to small letters and back, everything else unchanged. */
uint8_t ToSmallLetter(uint8_t c);
uint8_t ToCapitalLetter(uint8_t c);

/* 0 when equal, 1 when a sorts after b at the first difference, -1 otherwise. */
int CompareExact(const char *a, const char *b);
/* The same after making every capital small. */
int CompareNoCase(const char *a, const char *b);

/* Case predicates on a terminated word. */
int HasCapitalInitial(const char *word);
int HasSmallInitial(const char *word);
int IsAllCapitals(const char *word);         /* every byte a capital (vacuously so when empty) */
int HasCapitalLettersOnly(const char *word); /* every letter a capital; no letters qualifies */
int HasDigit(const char *word);
int HasLetter(const char *word);
int IsMixedCase(const char *word); /* the first byte never takes part */
/* IsMixedCase of the length bytes at word, which need no terminator (a word of a block). */
int IsMixedCaseRange(const char *word, size_t length);

/* Gives replacement, in place, the case pattern of word. */
void TransferCase(const char *word, char *replacement);

/* Bounded strings. */
void StrCopy(char *dst, const char *src, size_t size);
void StrCopyCount(char *dst, const char *src, size_t n, size_t size);
void StrAppend(char *dst, const char *src, size_t size);
void StrAppendChar(char *dst, char c, size_t size);
size_t StrLength(const char *s);
char *StrDuplicate(const char *s); /* malloc'd; null when memory can't be had */
const char *StrFindChar(const char *s, char c);
const char *StrFindLastChar(const char *s, char c);
void FormatDecimal(int32_t value, char *dst, size_t size);
int32_t ParseDecimal(const char *s); /* wraps modulo 2^32 on overflow */

/* The working word: word cut to 63 characters into out (ORTA_WORD_SIZE bytes) and, when options has
 * StripPossessives, without its possessive ending ('s, s') or a final apostrophe. */
void MakeWorkingWord(const char *word, uint32_t options, char *out);
/* The same for the first length bytes of word (no NUL among them); the working word's length. The
 * bytes of an ending cut off are set to 0, so that out's bytes after the working word are the ones the
 * caller put there before. */
size_t MakeWorkingWordOf(const char *word, size_t length, uint32_t options, char *out);

#ifdef __cplusplus
}
#endif

#endif /* ORTA_ENGINE_ORTA_CHARS_H */
