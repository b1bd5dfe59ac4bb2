// Compressed lexicons (CLex): the large read-only main dictionaries. Opening a file reads only its small
// tables (suffixes and the segment index); each segment of words sharing their first three bytes is read
// from disk the first time a lookup or a visit needs it and stays in memory, within an optional budget,
// until the lexicon closes. The file format is described in FORMAT.md beside this file.
//
// Results follow engine/orta.h: 0 or more is success, a negative value is an ORTA_ERR_ code, and every
// failure that has a line writes it to the diagnostic log. Files are treated as hostile: a damaged table
// is refused at open with ORTA_ERR_LEX_FORMAT, a damaged segment fails its load with the same code. A
// file with checksums has its tables checked at open and each segment as it loads, so that damage the
// rules of the format cannot see is caught as well. A file with a commonness section (section 7) has a
// class for each word, read and checked on the first question about one and kept until the close; damage
// there leaves the rest of the lexicon working.
#ifndef ORTA_LEXICON_COMPRESSED_LEXICON_H
#define ORTA_LEXICON_COMPRESSED_LEXICON_H

#include <stddef.h>
#include <stdint.h>

#include "engine/orta.h"
#include "lexicon/compressed_format.h"
#include "platform/kernel/file.h"

namespace orta {

constexpr size_t kCLexPathSize = 516;  // a lexicon's path: at most 515 bytes

// A word of a loaded segment decoded in full, with where the entry after it starts: the lookup bisects
// these and decodes at most kCLexCheckpointEvery - 1 entries after the one it lands on.
struct CLexCheckpoint {
    uint32_t next;              // offset in the segment of the following entry
    char word[ORTA_WORD_SIZE];  // terminated
};
constexpr uint32_t kCLexCheckpointEvery = 16;

struct CLexSegmentWords;

// One index entry: a short word held in its key (third key byte 0, offset and size 0), or a segment.
struct CLexIndexRecord {
    uint32_t offset;   // from the start of section 5's payload
    uint32_t size;     // bytes
    uint8_t *data;     // the loaded segment, or null
    uint32_t lastUse;  // the use clock when the segment was last used
    uint8_t key[clex::kKeySize];
    // Built when the segment loads (checking every entry on the way) and freed with it; not counted
    // against the budget, which counts segment bytes only.
    CLexCheckpoint *checkpoints;
    uint32_t checkpointCount;
    uint32_t wordCount;
    // The segment's words written out whole (segment_words.h), by the first visit of the segment in a
    // lexicon without a budget; freed with the segment.
    CLexSegmentWords *words;
};

// A suffix table as read: terminated strings back to back, and where each one starts.
struct CLexSuffixes {
    char *bytes = nullptr;
    uint32_t *starts = nullptr;  // count + 1 offsets: string i is [starts[i], starts[i + 1] - 1)
    uint32_t count = 0;

    const char *At(uint32_t i) const { return bytes + starts[i]; }
    uint32_t Length(uint32_t i) const { return starts[i + 1] - starts[i] - 1; }
};

// An open compressed lexicon. A record is usable after CLex_Open returned 0 and until CLex_Close.
struct CLex {
    CLex() = default;
    ~CLex();
    CLex(const CLex &) = delete;
    CLex &operator=(const CLex &) = delete;

    CLexIndexRecord *index = nullptr;  // count records in file order, sorted by key; one block
    uint32_t count = 0;
    uint32_t base = 0;       // file offset of section 5's payload
    uint32_t budget = 0;     // bytes for loaded segments; 0: no limit
    uint32_t remaining = 0;  // budget not taken by loaded segments
    uint32_t useClock = 0;   // counts segment uses; stamps each loaded segment
    uint16_t language = 0;   // from section 1 (0 when the file has none)
    uint16_t section2 = 0;   // from section 2; no operation uses it
    CLexSuffixes simple;     // coded 0x02 + i; only the first 30 can be used
    CLexSuffixes extended;   // coded 0x01, i; only the first 256 can be used
    char path[kCLexPathSize] = {};

    // Beyond the record of the format: what keeps segment loads honest.
    uint32_t dataSize = 0;      // length of section 5's payload
    kernel::FileIdentity file;  // the file as opened; a load from any other file is refused
    // The file segments are read from: opened by the first load (and checked to be the file opened) and
    // kept until the close, so that a load costs one look at the path and one read, not an open, a
    // look, a seek, a read and a close each time.
    kernel::ReadFile segmentFile;
    // From section 6, when the file has one (null otherwise): the CRC-32C of each index entry's segment,
    // count of them, checked as the segment loads.
    uint32_t *checksums = nullptr;
    uint32_t tablesChecksum = 0;  // section 6's checksum of the tables, which the open checked
    uint32_t *loaded = nullptr;   // index numbers of the loaded segments, loadedCount of them
    uint32_t loadedCount = 0;
    // The index entries whose key begins with byte b are [byFirstByte[b], byFirstByte[b + 1]): a key
    // search bisects only those. Made at open (the keys are in strictly ascending order by then).
    uint32_t byFirstByte[257] = {};

    // Section 7, when the file has one (commonnessAt 0 otherwise): where its body lies and the checksum
    // its head gives for it. The open reads only the head; the body is read on the first question.
    uint64_t commonnessAt = 0;  // file offset of the body
    uint32_t commonnessSize = 0;
    uint32_t commonnessChecksum = 0;
    uint8_t commonnessState = 0;   // CLexCommonnessState
    int16_t commonnessResult = 0;  // what CLex_LoadCommonness answered, once it has
    // Once loaded: the class of each word, in index order (short words and each segment's words in
    // turn), and where each index entry's words start among them (count + 1 values).
    uint8_t *commonness = nullptr;
    uint32_t *firstWord = nullptr;
    uint32_t commonnessWords = 0;  // words with a place in commonness: every word of the file
    uint8_t classCount = 0;        // the classes the section uses, ascending
    uint8_t classes[clex::kMaxCommonness] = {};
};

enum CLexCommonnessState : uint8_t {
    kCommonnessNotLoaded = 0,
    kCommonnessLoaded,
    kCommonnessUnavailable,  // no section 7, or one that could not be read or decoded
};

// ---- Operations ------------------------------------------------------------------------------------

// Tells whether the file is a compressed lexicon and reads its language. 0 with *language set (0 when
// the file has no section 1); ORTA_ERR_FILE_OPEN ("%s: file open failed"); ORTA_ERR_LEX_FORMAT, with no
// log line, when the file does not begin with the magic number. A file that begins with it is taken as
// a compressed lexicon even when its sections are damaged, so that CLex_Open refuses it with its reason
// instead of the caller trying it as a text lexicon.
int16_t CLex_Probe(const char *path, uint16_t *language);

// Opens the file into lex (a record that is closed: new, or after CLex_Close), reading only the section
// headers, the language, section 2, the suffix tables, the index, the checksums and the head of section 7;
// every other section but the segments is read whole, those it does not know too, so that a file with
// checksums can be checked (section 7's body is covered by the checksum its head gives).
// The file is closed again before this returns. 0, or ORTA_ERR_FILE_OPEN, ORTA_ERR_LEX_FORMAT (also for
// tables that do not match their checksum), ORTA_ERR_FILE_READ, ORTA_ERR_NO_MEMORY (also for a segment
// larger than a budget that is not 0), each with its log line; a failed open leaves nothing allocated.
int16_t CLex_Open(CLex *lex, const char *path, uint32_t budget);

// Frees every loaded segment, the index, the suffix tables, the checksums and the classes. Closing a closed
// record does nothing.
void CLex_Close(CLex *lex);

// Looks the word up: caseSensitive, exactly; otherwise under CompareNoCase, through the eight case
// patterns of its first three bytes. IgnoreAction when found, ORTA_ERR_NOT_FOUND, or the code of a
// segment that could not be loaded.
int16_t CLex_Lookup(CLex *lex, const char *word, bool caseSensitive);

// ---- Commonness ------------------------------------------------------------------------------------

// Reads section 7's body, checks it against the checksum of its head and decodes the class of every
// word, walking every segment of the file once (read in one piece, checked against its checksum, not
// kept loaded). Done once: later calls answer from what the first one found. 0 when the classes are
// loaded; ORTA_ERR_NOT_FOUND, with no log line, for a file without section 7; otherwise, with one log
// line the first time ("%s: commonness unavailable: <reason>"), ORTA_ERR_LEX_FORMAT (a body that does
// not match its checksum or breaks a rule of its format, a damaged segment, a file that is no longer the
// one opened), ORTA_ERR_FILE_READ or ORTA_ERR_NO_MEMORY. Lookups and visits are not affected either way.
int16_t CLex_LoadCommonness(CLex *lex);

// The commonness class of word, 1 to 99, taken exactly as the lexicon holds it (no case folding); 0 when
// the word is not in the lexicon, has no class, or the classes are not available (CLex_LoadCommonness,
// called on first use, says why). The word's segment is loaded, as a lookup would load it.
uint8_t CLex_Commonness(CLex *lex, const char *word);

// ---- Suggestions ------------------------------------------------------------------------------------

// How alike two words are, 0 to 100: first the word being corrected, then the candidate.
using CLexScore = int (*)(const char *word, const char *candidate);

// Where a visit offers its candidates.
class CLexCandidates {
  public:
    virtual ~CLexCandidates() = default;
    virtual void Offer(const char *word, int score) = 0;
    // A score at or below this one would be turned away by Offer as things stand, so a visit need not
    // work it out exactly nor offer it. It may change only through Offer, and only upwards (a visit
    // reads it again after each offer and rules out a segment on it). 0: every score of 1 or more.
    virtual int Floor() const { return 0; }
};

// Scores candidates against a word fixed when the scorer was made.
class CLexScorer {
  public:
    virtual ~CLexScorer() = default;
    // The score of the candidate (length bytes, terminated) when it is above floor; otherwise any
    // value at or below floor. same: how many first bytes it shares with the candidate of the call
    // before on this scorer (0 when that is not known), which a scorer may use to resume work.
    virtual int Score(const char *candidate, size_t length, int floor, size_t same) const = 0;
    int Score(const char *candidate, size_t length, int floor) const {
        return Score(candidate, length, floor, 0);
    }
    // Scores and offers the written-out words of a segment in order, as a visit would one by one with
    // Score (ScoreSegmentWords, segment_words.h); a scorer may do it without a call for each word.
    virtual void ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const;
    // False only when no candidate that begins with the length bytes at prefix (at least the three of
    // a key; none of them 0) can score above floor: a visit then passes over a segment, or a run of its
    // words, without decoding it.
    virtual bool MayScoreAbove(const char *prefix, size_t length, int floor) const {
        (void)prefix;
        (void)length;
        (void)floor;
        return true;
    }
};

// Visits the index in order for the suggestions of word: each short word is offered with
// score(word, short word); a segment is loaded and each of its words offered with score(word, that
// word) only when score(first three bytes of word, the segment's key) is at least 100 - depth. A
// segment that cannot be loaded is skipped. Only scores of at least 1 are offered.
void CLex_Visit(CLex *lex, const char *word, int depth, CLexScore score, CLexCandidates *candidates);
// One visit with scorers: word scores against the word, head against its first three bytes.
struct CLexVisitPass {
    int depth;
    const CLexScorer *word, *head;
    CLexCandidates *candidates;
};
// Makes the visits of count passes in one walk of the index, each exactly as it would be made alone
// (the same calls of its scorers and its candidates, in the same order); a segment is loaded once
// for all the passes that take it, and decoded once.
void CLex_Visit(CLex *lex, const CLexVisitPass *passes, size_t count);
inline void CLex_Visit(CLex *lex, int depth, const CLexScorer &word, const CLexScorer &head,
                       CLexCandidates *candidates) {
    const CLexVisitPass pass = {depth, &word, &head, candidates};
    CLex_Visit(lex, &pass, 1);
}

// ---- Segments (for the visit, the tools and the tests) --------------------------------------------

// Makes index entry i's segment loaded: counts a use, unloads the least recently used segments while
// a budget has no room, reads the segment with one seek and one read, and checks every entry of it.
// 0; ORTA_ERR_NOT_FOUND for an entry of size 0 (a short word); ORTA_ERR_NO_MEMORY ("loadSeg: out of
// memory"); ORTA_ERR_FILE_CREATE ("loadSeg: error opening %s"); ORTA_ERR_LEX_FORMAT for a failed seek
// or read, a file that is no longer the one opened, or a damaged segment: one that breaks a rule of the
// format or does not match its checksum (each with its line).
int16_t loadSeg(CLex *lex, uint32_t i);

// What a segment scan asks about each decoded word: 0 means found (stop), a positive value go on, a
// negative value stop with not found.
using CLexVisitor = int (*)(void *context, const char *sought, const char *word);

// Scans loaded segment i in order, handing visitor each word with sought; without a visitor, looks for
// sought itself (by bisection of the checkpoints and a short exact scan). 0 when found,
// ORTA_ERR_NOT_FOUND otherwise (also when the segment is not loaded).
int16_t scanSeg(const CLex *lex, uint32_t i, const char *sought, CLexVisitor visitor, void *context);

// The index entry with exactly this key, or -1.
int32_t CLex_FindKey(const CLex *lex, const uint8_t key[clex::kKeySize]);

// True when index entry i is a short word (its key, read as a terminated string, is the word).
inline bool CLex_IsShortWord(const CLexIndexRecord &entry) {
    return entry.key[2] == 0;
}

}  // namespace orta

#endif  // ORTA_LEXICON_COMPRESSED_LEXICON_H
