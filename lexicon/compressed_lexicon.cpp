// The compressed lexicon reader: probe, open (tables only), segment loading under a memory budget with
// least-recently-used unloading, lookup and the visit for suggestions. Every offset, length and count
// read from a file is checked before it is used, and a file's checksums, when it has them, are checked
// too; FORMAT.md beside this file is what the checks enforce.

#include "lexicon/compressed_lexicon.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/engine_int.h"
#include "engine/orta_chars.h"
#include "lexicon/commonness_coder.h"
#include "lexicon/crc32c.h"
#include "lexicon/segment_words.h"

namespace orta {

using namespace clex;

namespace {

using kernel::ReadFile;

// Reads up to size bytes, as many as the file still has. The number read, or -1 on a read error.
ssize_t ReadFully(ReadFile *file, void *buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = file->Read(static_cast<char *>(buffer) + done, size - done);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// One integer; false at the end of the file or on a read error.
bool ReadInt(ReadFile *file, uint32_t *value) {
    uint8_t bytes[kIntSize];
    if (ReadFully(file, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) return false;
    *value = DecodeBE32(bytes);
    return true;
}

// A key that is a word, or the start of one: no byte below 0x20, and a short word's zero padding only
// at its end.
bool IsWordKey(const uint8_t key[kKeySize]) {
    if (key[0] < kFirstWordByte) return false;
    if (key[1] == 0) return key[2] == 0;
    if (key[1] < kFirstWordByte) return false;
    return key[2] == 0 || key[2] >= kFirstWordByte;
}

// A key as one number in the keys' own order (first byte highest), so that a comparison is one step.
inline uint32_t PackedKey(const uint8_t key[kKeySize]) {
    return static_cast<uint32_t>(key[0]) << 16 | static_cast<uint32_t>(key[1]) << 8 | key[2];
}

void FreeSuffixes(CLexSuffixes *table) {
    free(table->bytes);
    free(table->starts);
    *table = CLexSuffixes();
}

void FreeSegment(CLexIndexRecord *entry) {
    free(entry->data);
    free(entry->checkpoints);
    CLex_FreeSegmentWords(entry->words);
    entry->words = nullptr;
    entry->data = nullptr;
    entry->checkpoints = nullptr;
    entry->checkpointCount = 0;
    entry->wordCount = 0;
}

// ---- Open ------------------------------------------------------------------------------------------

// The state of one open while it walks the sections. Every byte it reads through Read goes into the
// checksum of the tables; only section 5's payload, which it passes over, and the checksum section, which
// it reads directly, stay out of it, as the format defines that checksum. Section 7's body, which it
// passes over too, goes in through the checksum that section's head gives for it.
class Opener {
  public:
    Opener(CLex *lex, ReadFile *file, uint64_t fileSize, const uint8_t magic[kIntSize])
        : lex_(lex), file_(file), fileSize_(fileSize), tables_(Crc32c(magic, kIntSize)) {}

    int16_t ReadSections();

  private:
    // Reads up to size bytes, as many as the file still has, into the checksum of the tables too.
    ssize_t Read(void *buffer, size_t size);
    bool ReadInt(uint32_t *value);
    int16_t ReadValue(uint16_t *value);
    int16_t ReadSuffixes(CLexSuffixes *table);
    int16_t ReadIndex(uint32_t length);
    int16_t ReadChecksums(uint32_t length);
    int16_t ReadCommonnessHead(uint32_t length);
    int16_t PassOver(uint32_t length);
    int16_t CheckTables();
    int16_t CheckSegments(uint32_t dataLength);
    int16_t ReadError() { return Fail(ORTA_ERR_FILE_READ, "%s: read error", lex_->path); }
    int16_t OutOfMemory() { return Fail(ORTA_ERR_NO_MEMORY, "%s: out of memory", lex_->path); }

    CLex *lex_;
    ReadFile *file_;
    uint64_t fileSize_;
    uint64_t pos_ = kIntSize;     // file offset of the next section; the magic number is behind us
    uint32_t tables_;             // the checksum of the tables so far
    uint32_t checksumCount_ = 0;  // segment checksums in section 6
};

ssize_t Opener::Read(void *buffer, size_t size) {
    const ssize_t n = ReadFully(file_, buffer, size);
    if (n > 0) tables_ = Crc32cExtend(tables_, buffer, static_cast<size_t>(n));
    return n;
}

bool Opener::ReadInt(uint32_t *value) {
    uint8_t bytes[kIntSize];
    if (Read(bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) return false;
    *value = DecodeBE32(bytes);
    return true;
}

int16_t Opener::ReadSections() {
    // Sections 3 to 7 occur at most once: a second copy would leave two tables to choose from, and a
    // writer never makes one.
    bool seen[kLastKnownSection + 1] = {};
    uint32_t dataLength = 0;
    for (uint32_t sections = 0;; ++sections) {
        uint8_t header[kSectionHeaderSize];
        const ssize_t got = ReadFully(file_, header, sizeof header);
        if (got < 0) return ReadError();
        const bool haveId = got >= static_cast<ssize_t>(kIntSize);
        const uint32_t id = haveId ? DecodeBE32(header) : 0;
        if (!haveId || id != kSectionChecksums)
            tables_ = Crc32cExtend(tables_, header, static_cast<size_t>(got));
        if (!haveId) break;  // no further section identifier
        if (sections == kMaxSections)
            return Fail(ORTA_ERR_LEX_FORMAT, "%s: more than %lu sections", lex_->path,
                        static_cast<unsigned long>(kMaxSections));
        if (got < static_cast<ssize_t>(kSectionHeaderSize))
            return Fail(ORTA_ERR_LEX_FORMAT, "%s: error reading section length", lex_->path);
        const uint32_t length = DecodeBE32(header + kIntSize);
        pos_ += kSectionHeaderSize;

        if (id >= kSectionSuffixes && id <= kLastKnownSection) {
            if (seen[id])
                return Fail(ORTA_ERR_LEX_FORMAT, "%s: section %lu occurs twice", lex_->path,
                            static_cast<unsigned long>(id));
            seen[id] = true;
        }
        int16_t result = 0;
        switch (id) {
            case kSectionLanguage:
                // One integer whatever the length says; the next section follows it.
                result = ReadValue(&lex_->language);
                break;
            case kSectionValue:
                result = ReadValue(&lex_->section2);
                break;
            case kSectionSuffixes:
                // Read through its own inner lengths; the section's length is not used.
                result = ReadSuffixes(&lex_->simple);
                if (result == 0) result = ReadSuffixes(&lex_->extended);
                break;
            case kSectionIndex:
                result = ReadIndex(length);
                break;
            case kSectionSegments:
                // Segment offsets are 32-bit from here, and the record keeps this offset in 32 bits.
                if (pos_ > UINT32_MAX)
                    return Fail(ORTA_ERR_LEX_FORMAT, "%s: section 5 starts beyond 4 GiB", lex_->path);
                if (pos_ + length > fileSize_)
                    return Fail(ORTA_ERR_LEX_FORMAT, "%s: section 5 runs past the end of the file",
                                lex_->path);
                lex_->base = static_cast<uint32_t>(pos_);
                dataLength = length;
                pos_ += length;
                if (!file_->SeekTo(static_cast<off_t>(pos_))) return ReadError();
                break;
            case kSectionChecksums:
                result = ReadChecksums(length);
                break;
            case kSectionCommonness:
                result = ReadCommonnessHead(length);
                break;
            default:
                result = PassOver(length);
                break;
        }
        if (result < 0) return result;
    }
    if (!seen[kSectionIndex] || !seen[kSectionSegments] || lex_->count == 0)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s invalid compressed lexicon", lex_->path);
    lex_->dataSize = dataLength;
    if (seen[kSectionChecksums]) {
        const int16_t checked = CheckTables();
        if (checked < 0) return checked;
    }
    return CheckSegments(dataLength);
}

int16_t Opener::ReadValue(uint16_t *value) {
    uint32_t v;
    if (!ReadInt(&v)) return ReadError();
    pos_ += kIntSize;
    *value = static_cast<uint16_t>(v & 0xFFFF);
    return 0;
}

int16_t Opener::ReadSuffixes(CLexSuffixes *table) {
    uint32_t size;
    if (!ReadInt(&size)) return ReadError();
    size &= kSuffixTableSizeMask;
    pos_ += kIntSize;
    // One byte more than the table, so that an empty table still has a block and a last string that
    // lacks its terminator can never be read past the end.
    table->bytes = static_cast<char *>(malloc(size + 1u));
    if (!table->bytes) return OutOfMemory();
    if (Read(table->bytes, size) != static_cast<ssize_t>(size)) return ReadError();
    pos_ += size;
    table->bytes[size] = '\0';

    uint32_t strings = 0, end = 0;  // end: just past the last terminator
    for (uint32_t i = 0; i < size; ++i) {
        if (table->bytes[i] == '\0') {
            ++strings;
            end = i + 1;
        }
    }
    for (uint32_t i = 0; i < end; ++i) {
        const uint8_t c = static_cast<uint8_t>(table->bytes[i]);
        // A suffix becomes part of a word, and words hold no byte below 0x20.
        if (c != 0 && c < kFirstWordByte)
            return Fail(ORTA_ERR_LEX_FORMAT, "%s: suffix table holds byte 0x%02x", lex_->path, c);
    }
    table->starts = static_cast<uint32_t *>(malloc((strings + 1u) * sizeof(uint32_t)));
    if (!table->starts) return OutOfMemory();
    uint32_t n = 0, start = 0;
    for (uint32_t i = 0; i < end; ++i) {
        if (table->bytes[i] == '\0') {
            table->starts[n++] = start;
            start = i + 1;
        }
    }
    table->starts[n] = end;
    table->count = strings;
    return 0;
}

int16_t Opener::ReadIndex(uint32_t length) {
    // The count comes first, so that the payload's length can be checked against it before anything
    // of that length is allocated.
    if (length < kIntSize)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: index length %lu holds no count", lex_->path,
                    static_cast<unsigned long>(length));
    uint32_t count;
    if (!ReadInt(&count)) return ReadError();
    if (count > kMaxIndexEntries)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: index count %lu > %lu", lex_->path,
                    static_cast<unsigned long>(count), static_cast<unsigned long>(kMaxIndexEntries));
    const uint64_t expected = kIntSize + uint64_t{kIndexEntrySize} * count;
    if (length != expected)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: index length %lu != 4 + 11 x %lu", lex_->path,
                    static_cast<unsigned long>(length), static_cast<unsigned long>(count));
    pos_ += length;
    if (count == 0) return 0;  // refused once every section is read, with the line for it

    const size_t payloadSize = size_t{kIndexEntrySize} * count;
    uint8_t *payload = static_cast<uint8_t *>(malloc(payloadSize));
    if (!payload) return OutOfMemory();
    if (Read(payload, payloadSize) != static_cast<ssize_t>(payloadSize)) {
        free(payload);
        return ReadError();
    }
    lex_->index = static_cast<CLexIndexRecord *>(calloc(count, sizeof(CLexIndexRecord)));
    lex_->loaded = static_cast<uint32_t *>(calloc(count, sizeof(uint32_t)));
    if (!lex_->index || !lex_->loaded) {
        free(payload);
        return OutOfMemory();
    }
    lex_->count = count;

    int16_t result = 0;
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        const uint8_t *p = payload + size_t{kIndexEntrySize} * i;
        CLexIndexRecord &entry = lex_->index[i];
        memcpy(entry.key, p, kKeySize);
        entry.offset = DecodeBE32(p + kKeySize);
        entry.size = DecodeBE32(p + kKeySize + kIntSize);
        // Bisection needs strictly ascending keys, and every kind of entry is told by its key.
        if (!IsWordKey(entry.key)) {
            result = Fail(ORTA_ERR_LEX_FORMAT, "%s: index key %lu is not a word", lex_->path,
                          static_cast<unsigned long>(i));
        } else if (i > 0 && PackedKey(lex_->index[i - 1].key) >= PackedKey(entry.key)) {
            result = Fail(ORTA_ERR_LEX_FORMAT, "%s: index key %lu is out of order", lex_->path,
                          static_cast<unsigned long>(i));
        } else if (CLex_IsShortWord(entry) && (entry.offset != 0 || entry.size != 0)) {
            result = Fail(ORTA_ERR_LEX_FORMAT, "%s: short word %lu has a segment", lex_->path,
                          static_cast<unsigned long>(i));
        }
    }
    free(payload);
    return result;
}

int16_t Opener::ReadChecksums(uint32_t length) {
    // The checksum of the tables, then one for each index entry. Whether there is one for each is known
    // only once the index is read, which may come later; what no index can match is refused here,
    // before anything of that length is allocated.
    if (length < kIntSize || length % kIntSize != 0 || length / kIntSize - 1 > kMaxIndexEntries)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: checksum section length %lu is not 4 + 4 x an index count",
                    lex_->path, static_cast<unsigned long>(length));
    const uint32_t values = length / kIntSize;
    uint32_t *checksums = static_cast<uint32_t *>(malloc(length));
    if (!checksums) return OutOfMemory();
    lex_->checksums = checksums;
    if (ReadFully(file_, checksums, length) != static_cast<ssize_t>(length)) return ReadError();
    pos_ += length;
    for (uint32_t i = 0; i < values; ++i) {
        uint8_t bytes[kIntSize];
        memcpy(bytes, checksums + i, kIntSize);
        checksums[i] = DecodeBE32(bytes);
    }
    lex_->tablesChecksum = checksums[0];
    memmove(checksums, checksums + 1, (values - 1) * sizeof(uint32_t));
    checksumCount_ = values - 1;
    return 0;
}

int16_t Opener::ReadCommonnessHead(uint32_t length) {
    if (length < kCommonnessHeadSize)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: commonness section length %lu holds no checksum", lex_->path,
                    static_cast<unsigned long>(length));
    // The body is read on the first question about a word, by its offset: it must be in the file, and
    // the checksum of the tables takes it on the word of the head until then.
    if (pos_ + length > fileSize_)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: section 7 runs past the end of the file", lex_->path);
    uint32_t checksum;
    if (!ReadInt(&checksum)) return ReadError();
    const uint32_t bodySize = length - static_cast<uint32_t>(kCommonnessHeadSize);
    tables_ = Crc32cCombine(tables_, checksum, bodySize);
    lex_->commonnessAt = pos_ + kCommonnessHeadSize;
    lex_->commonnessSize = bodySize;
    lex_->commonnessChecksum = checksum;
    pos_ += length;
    if (!file_->SeekTo(static_cast<off_t>(pos_))) return ReadError();
    return 0;
}

int16_t Opener::PassOver(uint32_t length) {
    // Read rather than skipped: a file with checksums covers every section but the segments with the
    // checksum of its tables, those this reader does not know as well.
    uint8_t buffer[4096];
    for (uint32_t left = length; left > 0;) {
        const ssize_t n = Read(buffer, left < sizeof buffer ? left : sizeof buffer);
        if (n < 0) return ReadError();
        if (n == 0) break;  // the end of the file, where the walk ends as it would after a seek past it
        left -= static_cast<uint32_t>(n);
    }
    pos_ += length;
    return 0;
}

int16_t Opener::CheckTables() {
    if (checksumCount_ != lex_->count)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: segment checksums %lu != index entries %lu", lex_->path,
                    static_cast<unsigned long>(checksumCount_), static_cast<unsigned long>(lex_->count));
    if (tables_ != lex_->tablesChecksum)
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: damaged tables: checksum 0x%08lx, recorded 0x%08lx", lex_->path,
                    static_cast<unsigned long>(tables_), static_cast<unsigned long>(lex_->tablesChecksum));
    return 0;
}

int16_t Opener::CheckSegments(uint32_t dataLength) {
    for (uint32_t i = 0; i < lex_->count; ++i) {
        const CLexIndexRecord &entry = lex_->index[i];
        if (uint64_t{entry.offset} + entry.size > dataLength)
            return Fail(ORTA_ERR_LEX_FORMAT, "%s: segment %lu lies outside section 5", lex_->path,
                        static_cast<unsigned long>(i));
    }
    return 0;
}

// ---- Segments ----------------------------------------------------------------------------------------

// Decodes the entries of one segment in order into a 64-byte word buffer, checking each one.
class Decoder {
  public:
    Decoder(const CLex *lex, const CLexIndexRecord &entry) : lex_(lex), data_(entry.data), size_(entry.size) {
        memcpy(word_, entry.key, kKeySize);
        length_ = kKeySize;
        word_[length_] = '\0';
    }

    // Goes on from a word decoded before and the offset of the entry after it.
    void Resume(const CLexCheckpoint &from) {
        StrCopy(word_, from.word, sizeof word_);
        length_ = static_cast<uint32_t>(StrLength(word_));
        pos_ = from.next;
    }

    // Decodes the next word: true with it in word(); false at the end of the segment, or when the entry
    // breaks a rule (damaged() then tells).
    bool Next();
    bool damaged() const { return damaged_; }
    const char *word() const { return word_; }
    uint32_t length() const { return length_; }
    // How many first bytes of the word came from the word before it (the key included).
    uint32_t kept() const { return kept_; }
    uint32_t pos() const { return pos_; }

  private:
    bool Damaged() {
        damaged_ = true;
        return false;
    }
    bool Append(const CLexSuffixes &table, uint32_t i) {
        const uint32_t n = table.Length(i);
        if (length_ + n > kMaxWordBytes) return Damaged();
        memcpy(word_ + length_, table.At(i), n);
        length_ += n;
        return true;
    }

    const CLex *lex_;
    const uint8_t *data_;
    uint32_t size_;
    uint32_t pos_ = 0;
    char word_[ORTA_WORD_SIZE];
    uint32_t length_;
    uint32_t kept_ = 0;
    bool damaged_ = false;
};

bool Decoder::Next() {
    if (damaged_ || pos_ >= size_) return false;
    // The shared prefix is taken from the previous word after its key; the first entry has only the
    // key before it, so its count can only be 0.
    const uint32_t shared = data_[pos_++];
    if (kKeySize + shared > length_) return Damaged();
    length_ = kKeySize + shared;
    kept_ = length_;
    while (pos_ < size_ && data_[pos_] >= kFirstWordByte) {
        if (length_ >= kMaxWordBytes) return Damaged();
        word_[length_++] = static_cast<char>(data_[pos_++]);
    }
    if (pos_ >= size_) return Damaged();  // the segment ends inside the entry
    const uint8_t end = data_[pos_++];
    if (end == kExtendedSuffix) {
        if (pos_ >= size_) return Damaged();
        const uint8_t k = data_[pos_++];
        if (k >= lex_->extended.count || !Append(lex_->extended, k)) return Damaged();
    } else if (end != kWordEnd) {
        const uint32_t i = end - kFirstSimpleCode;
        if (i >= lex_->simple.count || !Append(lex_->simple, i)) return Damaged();
    }
    word_[length_] = '\0';
    return true;
}

// Checks every entry of a freshly read segment and builds its checkpoints. 0, ORTA_ERR_LEX_FORMAT
// (damaged) or ORTA_ERR_NO_MEMORY; on failure nothing is attached to the entry.
int16_t IndexSegment(const CLex *lex, CLexIndexRecord *entry) {
    uint32_t words = 0;
    {
        Decoder d(lex, *entry);
        char previous[ORTA_WORD_SIZE] = "";
        while (d.Next()) {
            // Sorted and unique, or the bisection would miss words that are there.
            if (words > 0 && CompareExact(previous, d.word()) >= 0) return ORTA_ERR_LEX_FORMAT;
            StrCopy(previous, d.word(), sizeof previous);
            ++words;
        }
        if (d.damaged() || words == 0) return ORTA_ERR_LEX_FORMAT;
    }
    const uint32_t count = (words + kCLexCheckpointEvery - 1) / kCLexCheckpointEvery;
    CLexCheckpoint *checkpoints =
        static_cast<CLexCheckpoint *>(EngineAlloc(size_t{count} * sizeof(CLexCheckpoint)));
    if (!checkpoints) return ORTA_ERR_NO_MEMORY;
    Decoder d(lex, *entry);
    for (uint32_t n = 0; d.Next(); ++n) {
        if (n % kCLexCheckpointEvery != 0) continue;
        CLexCheckpoint &c = checkpoints[n / kCLexCheckpointEvery];
        c.next = d.pos();
        StrCopy(c.word, d.word(), sizeof c.word);
    }
    entry->checkpoints = checkpoints;
    entry->checkpointCount = count;
    entry->wordCount = words;
    return 0;
}

// Frees the loaded segment used longest ago and gives its bytes back to the budget.
void UnloadOldest(CLex *lex) {
    uint32_t oldest = 0;
    for (uint32_t n = 1; n < lex->loadedCount; ++n)
        if (lex->index[lex->loaded[n]].lastUse < lex->index[lex->loaded[oldest]].lastUse) oldest = n;
    CLexIndexRecord &entry = lex->index[lex->loaded[oldest]];
    lex->remaining += entry.size;
    FreeSegment(&entry);
    lex->loaded[oldest] = lex->loaded[--lex->loadedCount];
}

// Exact search of a loaded segment: the last checkpoint at or before the word, then at most
// kCLexCheckpointEvery - 1 entries after it. The word's place in the segment (0 for its first word), or
// -1 when it is not there.
int64_t FindInSegment(const CLex *lex, const CLexIndexRecord &entry, const char *sought) {
    uint32_t lo = 0, hi = entry.checkpointCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (CompareExact(entry.checkpoints[mid].word, sought) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return -1;  // before the segment's first word
    const int64_t checkpoint = int64_t{lo - 1} * kCLexCheckpointEvery;
    const CLexCheckpoint &from = entry.checkpoints[lo - 1];
    if (CompareExact(from.word, sought) == 0) return checkpoint;
    Decoder d(lex, entry);
    d.Resume(from);
    for (uint32_t n = 1; n < kCLexCheckpointEvery && d.Next(); ++n) {
        const int order = CompareExact(sought, d.word());
        if (order == 0) return checkpoint + n;
        if (order < 0) return -1;  // the segment is sorted: it would have come by now
    }
    return -1;
}

int NoCaseVisitor(void *, const char *sought, const char *word) {
    return CompareNoCase(sought, word) == 0 ? 0 : 1;
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------------------

CLex::~CLex() {
    CLex_Close(this);
}

int16_t CLex_Probe(const char *path, uint16_t *language) {
    ReadFile file;
    if (!path || !file.Open(path)) return Fail(ORTA_ERR_FILE_OPEN, "%s: file open failed", path ? path : "");
    uint16_t found = 0;
    uint32_t magic;
    if (!ReadInt(&file, &magic) || magic != kMagic) return ORTA_ERR_LEX_FORMAT;
    uint64_t pos = kIntSize;
    // Damage past the magic number is left to CLex_Open, which refuses the file with its reason.
    for (uint32_t sections = 0; sections < kMaxSections; ++sections) {
        uint8_t header[kSectionHeaderSize];
        if (ReadFully(&file, header, sizeof header) != static_cast<ssize_t>(sizeof header)) break;
        const uint32_t id = DecodeBE32(header), length = DecodeBE32(header + kIntSize);
        pos += kSectionHeaderSize;
        if (id == kSectionLanguage) {
            uint32_t value;
            if (ReadInt(&file, &value)) found = static_cast<uint16_t>(value & 0xFFFF);
            break;
        }
        if (id == kSectionSuffixes) {
            // Skipped by its inner lengths, as it is read.
            for (int table = 0; table < 2; ++table) {
                uint32_t size;
                if (!ReadInt(&file, &size)) break;
                pos += kIntSize + (size & kSuffixTableSizeMask);
                if (!file.SeekTo(static_cast<off_t>(pos))) break;
            }
            continue;
        }
        pos += length;
        if (!file.SeekTo(static_cast<off_t>(pos))) break;
    }
    if (language) *language = found;
    return 0;
}

int16_t CLex_Open(CLex *lex, const char *path, uint32_t budget) {
    CLex_Close(lex);
    if (!path) return Fail(ORTA_ERR_FILE_OPEN, "file open(%s) failed", "");
    // Each segment load reopens the file by this path; a shortened one could name another file.
    if (StrLength(path) >= kCLexPathSize)
        return Fail(ORTA_ERR_FILE_OPEN, "file open(%s) failed: path longer than %lu bytes", path,
                    static_cast<unsigned long>(kCLexPathSize - 1));
    ReadFile file;
    if (!file.Open(path)) return Fail(ORTA_ERR_FILE_OPEN, "file open(%s) failed", path);
    StrCopy(lex->path, path, sizeof lex->path);
    lex->file = file.Identity();

    uint8_t magic[kIntSize];
    if (ReadFully(&file, magic, sizeof magic) != static_cast<ssize_t>(sizeof magic)) {
        CLex_Close(lex);
        return Fail(ORTA_ERR_LEX_FORMAT, "error reading magic number from %s", path);
    }
    if (DecodeBE32(magic) != kMagic) {
        CLex_Close(lex);
        return Fail(ORTA_ERR_LEX_FORMAT, "%s: magic number 0x%lx != 0x%lx", path,
                    static_cast<unsigned long>(DecodeBE32(magic)), static_cast<unsigned long>(kMagic));
    }

    Opener opener(lex, &file, static_cast<uint64_t>(lex->file.size), magic);
    int16_t result = opener.ReadSections();
    if (result == 0 && budget != 0) {
        for (uint32_t i = 0; i < lex->count; ++i) {
            if (lex->index[i].size > budget) {
                result =
                    Fail(ORTA_ERR_NO_MEMORY, "%s: segment size %lu > budget %lu", path,
                         static_cast<unsigned long>(lex->index[i].size), static_cast<unsigned long>(budget));
                break;
            }
        }
    }
    if (result < 0) {
        CLex_Close(lex);
        return result;
    }
    lex->budget = budget;
    lex->remaining = budget;
    lex->useClock = 0;
    uint32_t i = 0;
    for (uint32_t b = 0; b < 256; ++b) {
        lex->byFirstByte[b] = i;
        while (i < lex->count && lex->index[i].key[0] == b)
            ++i;
    }
    lex->byFirstByte[256] = lex->count;
    return 0;
}

void CLex_Close(CLex *lex) {
    if (!lex) return;
    lex->segmentFile.Close();
    for (uint32_t i = 0; i < lex->count; ++i)
        FreeSegment(&lex->index[i]);
    free(lex->index);
    free(lex->loaded);
    free(lex->checksums);
    free(lex->commonness);
    free(lex->firstWord);
    FreeSuffixes(&lex->simple);
    FreeSuffixes(&lex->extended);
    lex->index = nullptr;
    lex->loaded = nullptr;
    lex->checksums = nullptr;
    lex->tablesChecksum = 0;
    lex->commonness = nullptr;
    lex->firstWord = nullptr;
    lex->commonnessAt = 0;
    lex->commonnessSize = lex->commonnessChecksum = lex->commonnessWords = 0;
    lex->commonnessState = kCommonnessNotLoaded;
    lex->commonnessResult = 0;
    lex->classCount = 0;
    lex->count = lex->base = lex->budget = lex->remaining = lex->useClock = 0;
    lex->loadedCount = lex->dataSize = 0;
    lex->language = lex->section2 = 0;
    lex->path[0] = '\0';
    lex->file = kernel::FileIdentity();
    memset(lex->byFirstByte, 0, sizeof lex->byFirstByte);
}

int32_t CLex_FindKey(const CLex *lex, const uint8_t key[kKeySize]) {
    const uint32_t wanted = PackedKey(key);
    // Keys are unique and ascending, so an entry with this key lies among those of its first byte.
    uint32_t lo = lex->byFirstByte[key[0]], hi = lex->byFirstByte[key[0] + 1];
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t at = PackedKey(lex->index[mid].key);
        if (at == wanted) return static_cast<int32_t>(mid);
        if (at < wanted)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

namespace {

// Reads entry's segment into data from the file the lexicon opened, which must still be the file at its
// path: the index describes the file as it was opened, and another file put in its place since (a
// rebuilt dictionary, say) would be read at offsets that mean nothing in it. 0 or a result code, with
// its log line.
int16_t ReadSegment(CLex *lex, const CLexIndexRecord &entry, uint8_t *data) {
    ReadFile &file = lex->segmentFile;
    if (!file.is_open()) {
        if (!file.Open(lex->path)) return Fail(ORTA_ERR_FILE_CREATE, "loadSeg: error opening %s", lex->path);
        if (!file.Identity().SameFileAs(lex->file)) {
            file.Close();
            return Fail(ORTA_ERR_LEX_FORMAT, "loadSeg: %s is not the file that was opened", lex->path);
        }
    } else {
        const kernel::FileIdentity now = kernel::IdentifyFile(lex->path);
        if (!now.exists) return Fail(ORTA_ERR_FILE_CREATE, "loadSeg: error opening %s", lex->path);
        if (!now.SameFileAs(lex->file))
            return Fail(ORTA_ERR_LEX_FORMAT, "loadSeg: %s is not the file that was opened", lex->path);
    }
    if (file.ReadAt(uint64_t{lex->base} + entry.offset, data, entry.size) != static_cast<ssize_t>(entry.size))
        return Fail(ORTA_ERR_LEX_FORMAT, "loadSeg: read error");
    return 0;
}

}  // namespace

int16_t loadSeg(CLex *lex, uint32_t i) {
    if (i >= lex->count) return ORTA_ERR_NOT_FOUND;
    CLexIndexRecord &entry = lex->index[i];
    ++lex->useClock;
    if (entry.data) {
        entry.lastUse = lex->useClock;
        return 0;
    }
    if (entry.size == 0) return ORTA_ERR_NOT_FOUND;
    // Open refused every segment larger than the budget, so this ends at the latest when nothing is
    // loaded any more.
    if (lex->budget != 0)
        while (entry.size > lex->remaining && lex->loadedCount > 0)
            UnloadOldest(lex);

    uint8_t *data = static_cast<uint8_t *>(EngineAlloc(entry.size));
    if (!data) return Fail(ORTA_ERR_NO_MEMORY, "loadSeg: out of memory");
    const int16_t read = ReadSegment(lex, entry, data);
    if (read < 0) {
        free(data);
        return read;
    }

    entry.data = data;
    // A segment that does not match its checksum is damaged however well it decodes.
    const int16_t checked = lex->checksums && Crc32c(data, entry.size) != lex->checksums[i]
                                ? ORTA_ERR_LEX_FORMAT
                                : IndexSegment(lex, &entry);
    if (checked < 0) {
        FreeSegment(&entry);
        if (checked == ORTA_ERR_NO_MEMORY) return Fail(ORTA_ERR_NO_MEMORY, "loadSeg: out of memory");
        return Fail(ORTA_ERR_LEX_FORMAT, "loadSeg: damaged segment %lu in %s", static_cast<unsigned long>(i),
                    lex->path);
    }
    entry.lastUse = lex->useClock;
    if (lex->budget != 0) lex->remaining -= entry.size;
    lex->loaded[lex->loadedCount++] = i;
    return 0;
}

int16_t scanSeg(const CLex *lex, uint32_t i, const char *sought, CLexVisitor visitor, void *context) {
    if (i >= lex->count || !lex->index[i].data) return ORTA_ERR_NOT_FOUND;
    const CLexIndexRecord &entry = lex->index[i];
    if (!visitor) return FindInSegment(lex, entry, sought) >= 0 ? 0 : ORTA_ERR_NOT_FOUND;
    Decoder d(lex, entry);
    while (d.Next()) {
        const int answer = visitor(context, sought, d.word());
        if (answer == 0) return 0;
        if (answer < 0) break;
    }
    return ORTA_ERR_NOT_FOUND;
}

namespace {

// The classes cannot be had: the line that says why, and the answer to every later question.
int16_t CommonnessUnavailable(CLex *lex, int16_t code, const char *why) {
    free(lex->commonness);
    free(lex->firstWord);
    lex->commonness = nullptr;
    lex->firstWord = nullptr;
    lex->commonnessWords = 0;
    lex->classCount = 0;
    lex->commonnessState = kCommonnessUnavailable;
    lex->commonnessResult = code;
    if (code == ORTA_ERR_NO_MEMORY) return Fail(code, "%s: commonness unavailable: out of memory", lex->path);
    return Fail(code, "%s: commonness unavailable: %s", lex->path, why);
}

// A block freed when the load ends, however it ends.
struct Scratch {
    explicit Scratch(size_t size) : bytes(static_cast<uint8_t *>(malloc(size > 0 ? size : 1))) {}
    ~Scratch() { free(bytes); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    uint8_t *bytes;
};

// Reads size bytes at offset of the file; false on a failed seek or a short read.
bool ReadAt(ReadFile *file, uint64_t offset, uint8_t *buffer, size_t size) {
    return file->SeekTo(static_cast<off_t>(offset)) &&
           ReadFully(file, buffer, size) == static_cast<ssize_t>(size);
}

}  // namespace

int16_t CLex_LoadCommonness(CLex *lex) {
    if (!lex || lex->count == 0) return ORTA_ERR_NOT_FOUND;
    if (lex->commonnessState != kCommonnessNotLoaded) return lex->commonnessResult;
    if (lex->commonnessAt == 0) {
        lex->commonnessState = kCommonnessUnavailable;
        lex->commonnessResult = ORTA_ERR_NOT_FOUND;
        return ORTA_ERR_NOT_FOUND;
    }
    ReadFile file;
    if (!file.Open(lex->path))
        return CommonnessUnavailable(lex, ORTA_ERR_FILE_READ, "the file cannot be opened");
    // The offsets are those of the file as it was opened.
    if (!file.Identity().SameFileAs(lex->file))
        return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, "the file is not the one that was opened");
    Scratch body(lex->commonnessSize);
    if (!body.bytes) return CommonnessUnavailable(lex, ORTA_ERR_NO_MEMORY, nullptr);
    if (!ReadAt(&file, lex->commonnessAt, body.bytes, lex->commonnessSize))
        return CommonnessUnavailable(lex, ORTA_ERR_FILE_READ, "section 7 cannot be read");
    const uint32_t checksum = Crc32c(body.bytes, lex->commonnessSize);
    if (checksum != lex->commonnessChecksum) {
        char why[96];
        snprintf(why, sizeof why, "damaged section 7: checksum 0x%08lx, recorded 0x%08lx",
                 static_cast<unsigned long>(checksum), static_cast<unsigned long>(lex->commonnessChecksum));
        return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, why);
    }

    // Every word of a segment takes at least two bytes (its shared count and its end), so this is as
    // many words as the file can hold: the most the body may claim before its classes are allocated.
    uint64_t maxWords = lex->dataSize / 2;
    for (uint32_t i = 0; i < lex->count; ++i)
        maxWords += CLex_IsShortWord(lex->index[i]) ? 1 : 0;
    CommonnessDecoder decoder;
    const char *why = nullptr;
    if (!decoder.Begin(body.bytes, lex->commonnessSize,
                       maxWords > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(maxWords), &why))
        return CommonnessUnavailable(lex, why ? ORTA_ERR_LEX_FORMAT : ORTA_ERR_NO_MEMORY, why);
    lex->commonness = static_cast<uint8_t *>(malloc(decoder.words() > 0 ? decoder.words() : 1));
    lex->firstWord = static_cast<uint32_t *>(malloc((lex->count + 1u) * sizeof(uint32_t)));
    Scratch data(lex->dataSize);
    if (!lex->commonness || !lex->firstWord || !data.bytes)
        return CommonnessUnavailable(lex, ORTA_ERR_NO_MEMORY, nullptr);
    // The words, in the order of the file: section 5 read in one piece, each segment checked as a load
    // checks it, decoded and let go.
    if (!ReadAt(&file, lex->base, data.bytes, lex->dataSize))
        return CommonnessUnavailable(lex, ORTA_ERR_FILE_READ, "section 5 cannot be read");
    file.Close();
    uint32_t n = 0;
    for (uint32_t i = 0; i < lex->count; ++i) {
        lex->firstWord[i] = n;
        const CLexIndexRecord &entry = lex->index[i];
        if (CLex_IsShortWord(entry)) {
            const char *word = reinterpret_cast<const char *>(entry.key);
            if (!decoder.Next(word, entry.key[1] == 0 ? 1 : 2, &lex->commonness[n], &why))
                return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, why);
            ++n;
            continue;
        }
        // The open checked that each segment lies inside section 5.
        uint8_t *segment = data.bytes + entry.offset;
        if (lex->checksums && Crc32c(segment, entry.size) != lex->checksums[i]) {
            char line[64];
            snprintf(line, sizeof line, "damaged segment %lu", static_cast<unsigned long>(i));
            return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, line);
        }
        CLexIndexRecord view = entry;
        view.data = segment;
        Decoder d(lex, view);
        while (d.Next()) {
            if (!decoder.Next(d.word(), d.length(), &lex->commonness[n], &why))
                return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, why);
            ++n;
        }
        if (d.damaged()) {
            char line[64];
            snprintf(line, sizeof line, "damaged segment %lu", static_cast<unsigned long>(i));
            return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, line);
        }
    }
    lex->firstWord[lex->count] = n;
    if (!decoder.Finish(n, &why)) return CommonnessUnavailable(lex, ORTA_ERR_LEX_FORMAT, why);
    lex->commonnessWords = n;
    lex->classCount = static_cast<uint8_t>(decoder.classCount());
    memcpy(lex->classes, decoder.classes(), decoder.classCount());
    lex->commonnessState = kCommonnessLoaded;
    lex->commonnessResult = 0;
    return 0;
}

uint8_t CLex_Commonness(CLex *lex, const char *word) {
    if (!lex || !word || lex->count == 0) return 0;
    if (CLex_LoadCommonness(lex) != 0) return 0;
    uint8_t key[kKeySize] = {};
    size_t length = 0;
    while (length < kKeySize && word[length] != '\0') {
        key[length] = static_cast<uint8_t>(word[length]);
        ++length;
    }
    const int32_t found = CLex_FindKey(lex, key);
    if (found < 0) return 0;
    const uint32_t i = static_cast<uint32_t>(found);
    const uint32_t first = lex->firstWord[i], words = lex->firstWord[i + 1] - first;
    if (length < kKeySize) return words == 1 ? lex->commonness[first] : 0;
    if (loadSeg(lex, i) != 0) return 0;
    // The segment is the one the classes were decoded with (the same file, checked the same way), so
    // its words are those counted then; a place beyond them is answered with no class all the same.
    const int64_t at = FindInSegment(lex, lex->index[i], word);
    if (at < 0 || at >= words || lex->index[i].wordCount != words) return 0;
    return lex->commonness[first + static_cast<uint32_t>(at)];
}

int16_t CLex_Lookup(CLex *lex, const char *word, bool caseSensitive) {
    if (!lex || !word || lex->count == 0) return ORTA_ERR_NOT_FOUND;
    uint8_t key[kKeySize] = {};
    size_t length = 0;
    while (length < kKeySize && word[length] != '\0') {
        key[length] = static_cast<uint8_t>(word[length]);
        ++length;
    }
    const bool shortWord = length < kKeySize;

    if (caseSensitive) {
        const int32_t i = CLex_FindKey(lex, key);
        if (i < 0) return ORTA_ERR_NOT_FOUND;
        if (shortWord) return IgnoreAction;
        const int16_t loaded = loadSeg(lex, static_cast<uint32_t>(i));
        if (loaded < 0) return loaded;
        return scanSeg(lex, static_cast<uint32_t>(i), word, nullptr, nullptr) == 0 ? IgnoreAction
                                                                                   : ORTA_ERR_NOT_FOUND;
    }

    // Most words looked up without case are in the dictionary in small letters or with a capital
    // initial (LORD, JERUSALEM): an exact search of those two forms finds them without scanning whole
    // segments. It answers only what the scan below would: the small form's segment is the scan's
    // first (a failure to load it is the scan's answer too), and the capital-initial form is tried
    // only in a segment already loaded, so that no load happens out of the scan's order.
    if (!shortWord && strlen(word) < ORTA_WORD_SIZE) {
        char form[ORTA_WORD_SIZE];
        StrCopy(form, word, sizeof form);
        for (char *p = form; *p; ++p)
            *p = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(*p)));
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) form[0] = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(form[0])));
            const int32_t i = CLex_FindKey(lex, reinterpret_cast<const uint8_t *>(form));
            if (i < 0) continue;
            if (attempt == 1 && !lex->index[i].data) break;
            const int16_t loaded = loadSeg(lex, static_cast<uint32_t>(i));
            if (loaded == ORTA_ERR_NOT_FOUND) continue;
            if (loaded < 0) return loaded;
            if (scanSeg(lex, static_cast<uint32_t>(i), form, nullptr, nullptr) == 0) return IgnoreAction;
        }
    }

    // Pattern m makes key byte b a capital when bit b of m is set. Bytes without a case give the same
    // key under several patterns; each key is tried once.
    uint8_t tried[8][kKeySize];
    int triedCount = 0;
    for (int m = 0; m < 8; ++m) {
        uint8_t k[kKeySize];
        for (size_t b = 0; b < kKeySize; ++b)
            k[b] = (m >> b) & 1 ? ToCapitalLetter(key[b]) : ToSmallLetter(key[b]);
        bool again = false;
        for (int t = 0; t < triedCount && !again; ++t)
            again = memcmp(tried[t], k, kKeySize) == 0;
        if (again) continue;
        memcpy(tried[triedCount++], k, kKeySize);

        const int32_t i = CLex_FindKey(lex, k);
        if (i < 0) continue;
        if (shortWord) return IgnoreAction;
        const int16_t loaded = loadSeg(lex, static_cast<uint32_t>(i));
        if (loaded == ORTA_ERR_NOT_FOUND) continue;  // an empty segment holds nothing to find
        if (loaded < 0) return loaded;
        if (scanSeg(lex, static_cast<uint32_t>(i), word, NoCaseVisitor, nullptr) == 0) return IgnoreAction;
    }
    return ORTA_ERR_NOT_FOUND;
}

void CLexScorer::ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const {
    ScoreSegmentWords(*this, words, floor, candidates);
}

namespace {
// A score function taken as a scorer: scores in full whatever the floor.
class FunctionScorer : public CLexScorer {
  public:
    FunctionScorer(CLexScore score, const char *word) : score_(score), word_(word) {}
    int Score(const char *candidate, size_t, int, size_t) const override { return score_(word_, candidate); }

  private:
    CLexScore score_;
    const char *word_;
};
}  // namespace

void CLex_Visit(CLex *lex, const char *word, int depth, CLexScore score, CLexCandidates *candidates) {
    if (!lex || !word || !score || !candidates) return;
    char head[kKeySize + 1];
    StrCopy(head, word, sizeof head);
    CLex_Visit(lex, depth, FunctionScorer(score, word), FunctionScorer(score, head), candidates);
}

namespace {

// What a walk knows of one of its passes.
struct PassState {
    int keyFloor;   // a key scores at least 100 - depth exactly when its score is above 99 - depth
    int floor;      // only scores above it can enter the list: read again after each offer
    bool takes;     // the pass takes the current segment (or run)
    bool followed;  // the word last decoded was the last this pass scored
};

constexpr size_t kMostPasses = 4;

// The walk of CLex_Visit for count passes (1 to kMostPasses); Count, when not 0, is count known at
// compile time, which lets the walk of a single pass go without its loops over the passes.
template <size_t Count>
void Walk(CLex *lex, const CLexVisitPass *passes, size_t count) {
    if (Count != 0) count = Count;
    PassState state[kMostPasses];
    for (size_t k = 0; k < count; ++k) {
        if (!passes[k].candidates || !passes[k].word || !passes[k].head) return;
        state[k].keyFloor = 99 - passes[k].depth;
        // Only scores of 1 and more are ever offered. The floor changes only through Offer, so it is
        // read again after each offer and nowhere else.
        state[k].floor = passes[k].candidates->Floor();
        if (state[k].floor < 0) state[k].floor = 0;
    }
    auto offer = [&](size_t k, const char *candidate, size_t length, size_t same) {
        const int s = passes[k].word->Score(candidate, length, state[k].floor, same);
        if (s <= state[k].floor) return;
        passes[k].candidates->Offer(candidate, s);
        state[k].floor = passes[k].candidates->Floor();
        if (state[k].floor < 0) state[k].floor = 0;
    };
    for (uint32_t i = 0; i < lex->count; ++i) {
        char key[kKeySize + 1];
        memcpy(key, lex->index[i].key, kKeySize);
        key[kKeySize] = '\0';
        if (CLex_IsShortWord(lex->index[i])) {
            for (size_t k = 0; k < count; ++k)
                offer(k, key, StrLength(key), 0);
            continue;
        }
        // The pre-test on the key spares loading segments that cannot hold anything close.
        bool any = false;
        for (size_t k = 0; k < count; ++k) {
            state[k].takes = passes[k].head->Score(key, kKeySize, state[k].keyFloor) > state[k].keyFloor;
            any = any || state[k].takes;
        }
        if (!any || loadSeg(lex, i) != 0) continue;
        // The load above stays (it is the pre-test's decision, and it moves the budget's use clock);
        // only the decoding of words that could not be placed is spared. The floor only rises during
        // a visit, so what it rules out stays ruled out.
        any = false;
        for (size_t k = 0; k < count; ++k) {
            state[k].takes = state[k].takes && passes[k].word->MayScoreAbove(key, kKeySize, state[k].floor);
            state[k].followed = false;
            any = any || state[k].takes;
        }
        if (!any) continue;
        // The words from one checkpoint to the next share the bytes the two checkpoints share (they lie
        // between them in order); a run every pass rules out on those is passed over, and the decoding
        // resumes at the checkpoint after it. The last run shares the key only.
        CLexIndexRecord &entry = lex->index[i];
        // Without a budget the segment's words are written out on its first visit and read from there.
        if (!entry.words && lex->budget == 0) entry.words = CLex_WriteOutSegment(lex, i);
        if (const CLexSegmentWords *words = entry.words) {
            // Every pass that takes the segment scores each of its words: what a word shares with the
            // one before it, it shares with the word that pass scored last.
            for (size_t k = 0; k < count; ++k)
                if (state[k].takes) passes[k].word->ScoreWords(*words, &state[k].floor, passes[k].candidates);
            continue;
        }
        bool segmentTaken[kMostPasses];
        for (size_t k = 0; k < count; ++k)
            segmentTaken[k] = state[k].takes;
        Decoder d(lex, entry);
        bool inStep = true;  // the decoder stands before the first word of the run
        for (uint32_t r = 0; r < entry.checkpointCount; ++r) {
            const CLexCheckpoint &from = entry.checkpoints[r];
            size_t shared = kKeySize;
            if (r + 1 < entry.checkpointCount) {
                const char *a = from.word, *b = entry.checkpoints[r + 1].word;
                shared = 0;
                while (a[shared] && a[shared] == b[shared])
                    ++shared;
            }
            any = false;
            for (size_t k = 0; k < count; ++k) {
                state[k].takes = segmentTaken[k] &&
                                 (shared <= kKeySize || passes[k].word->MayScoreAbove(from.word, shared, state[k].floor));
                if (!state[k].takes) state[k].followed = false;
                any = any || state[k].takes;
            }
            if (!any) {
                inStep = false;
                continue;
            }
            uint32_t n = 0;
            if (!inStep) {
                // After a run passed over, the word last scored is not the one before: nothing shared.
                d.Resume(from);
                for (size_t k = 0; k < count; ++k) {
                    if (!state[k].takes) continue;
                    offer(k, d.word(), d.length(), 0);
                    state[k].followed = true;
                }
                n = 1;
                inStep = true;
            }
            for (; n < kCLexCheckpointEvery && d.Next(); ++n) {
                for (size_t k = 0; k < count; ++k) {
                    if (!state[k].takes) continue;
                    offer(k, d.word(), d.length(), state[k].followed ? d.kept() : 0);
                    state[k].followed = true;
                }
            }
        }
    }
}

}  // namespace

void CLex_Visit(CLex *lex, const CLexVisitPass *passes, size_t count) {
    if (!lex || !passes || count == 0) return;
    if (count > kMostPasses) {
        CLex_Visit(lex, passes + kMostPasses, count - kMostPasses);
        count = kMostPasses;
    }
    if (count == 1)
        Walk<1>(lex, passes, 1);
    else
        Walk<0>(lex, passes, count);
}

}  // namespace orta
