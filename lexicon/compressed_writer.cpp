// The compressed lexicon writer: sorts and deduplicates the words, cuts them into index entries and
// segments, chooses the suffix tables that save the most bytes, and lays the sections out with the
// checksums of the tables and of each segment. Used by the `orta mklex` tool and the dictionary build;
// the format is described in FORMAT.md beside this file.

#include "lexicon/compressed_writer.h"

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <utility>

#include "lexicon/commonness_coder.h"
#include "lexicon/compressed_format.h"
#include "lexicon/crc32c.h"
#include "platform/kernel/file.h"

namespace orta {

using namespace clex;

namespace {

// Suffixes longer than this are almost never shared by enough words to pay for their table entry.
constexpr size_t kMaxSuffixCandidate = 16;

// The part of each word that a segment entry spells out (literal bytes and suffix): everything after
// the key and the bytes shared with the previous word of the segment. Empty for short words.
std::vector<uint8_t> TailStarts(const std::vector<std::string> &words) {
    std::vector<uint8_t> starts(words.size(), 0);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        if (w.size() < kKeySize) {
            starts[i] = static_cast<uint8_t>(w.size());
            continue;
        }
        size_t shared = 0;
        if (i > 0 && words[i - 1].size() >= kKeySize &&
            words[i - 1].compare(0, kKeySize, w, 0, kKeySize) == 0) {
            const std::string &p = words[i - 1];
            while (kKeySize + shared < p.size() && kKeySize + shared < w.size() &&
                   p[kKeySize + shared] == w[kKeySize + shared])
                ++shared;
        }
        starts[i] = static_cast<uint8_t>(kKeySize + shared);
    }
    return starts;
}

// Picks for each word the suffix of its tail that saves the most bytes: a simple suffix of n bytes saves
// n, an extended one n - 1 (its code takes a byte more).
class SuffixCoder {
  public:
    explicit SuffixCoder(const CLexSuffixTables &tables) {
        for (size_t i = 0; i < tables.simple.size(); ++i)
            Add(tables.simple[i], true, i);
        for (size_t i = 0; i < tables.extended.size(); ++i)
            Add(tables.extended[i], false, i);
    }

    struct Choice {
        size_t length = 0;  // bytes of the word the suffix covers; 0: no suffix
        bool simple = false;
        size_t index = 0;
        size_t saved = 0;
    };

    Choice Best(std::string_view tail) const {
        Choice best, second;
        BestTwo(tail, &best, &second);
        return best;
    }

    // The best choice, and the best one with another suffix (what the word would take without the
    // first).
    void BestTwo(std::string_view tail, Choice *best, Choice *second) const {
        *best = *second = Choice();
        for (size_t n = 1; n <= tail.size() && n <= longest_; ++n) {
            auto it = codes_.find(tail.substr(tail.size() - n));
            if (it == codes_.end()) continue;
            const Code &c = it->second;
            const size_t saved = c.simple ? n : n - 1;
            if (saved == 0) continue;
            const Choice here{n, c.simple, c.index, saved};
            if (saved > best->saved || (saved == best->saved && c.simple && !best->simple)) {
                *second = *best;
                *best = here;
            } else if (saved > second->saved) {
                *second = here;
            }
        }
    }

  private:
    struct Code {
        bool simple;
        size_t index;
    };
    void Add(const std::string &s, bool simple, size_t index) {
        // A suffix listed twice keeps its first, cheaper code.
        if (codes_.emplace(s, Code{simple, index}).second) longest_ = std::max(longest_, s.size());
    }
    std::unordered_map<std::string_view, Code> codes_;
    size_t longest_ = 0;
};

// ---- Choosing the tables ----------------------------------------------------------------------------

struct Candidate {
    std::string suffix;
    std::vector<uint32_t> words;  // the words whose tails end with it
};

// Every ending of 1 to kMaxSuffixCandidate bytes that at least two tails share. Words are sorted by
// their reversed bytes, so that the words sharing an ending of any length stand together.
std::vector<Candidate> Candidates(const std::vector<std::string> &words, const std::vector<uint8_t> &tails) {
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < words.size(); ++i)
        if (tails[i] < words[i].size()) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const std::string &x = words[a], &y = words[b];
        size_t i = x.size(), j = y.size();
        while (i > 0 && j > 0) {
            const uint8_t cx = static_cast<uint8_t>(x[--i]), cy = static_cast<uint8_t>(y[--j]);
            if (cx != cy) return cx < cy;
        }
        return x.size() != y.size() ? x.size() < y.size() : a < b;
    });

    std::vector<Candidate> out;
    for (size_t n = 1; n <= kMaxSuffixCandidate; ++n) {
        size_t run = 0;  // first word of the current run of words ending alike
        std::vector<uint32_t> eligible;
        auto flush = [&](size_t end) {
            if (eligible.size() >= 2)
                out.push_back({words[order[run]].substr(words[order[run]].size() - n), eligible});
            eligible.clear();
            run = end;
        };
        std::string_view current;
        for (size_t k = 0; k < order.size(); ++k) {
            const std::string &w = words[order[k]];
            if (w.size() < n) continue;
            const std::string_view ending = std::string_view(w).substr(w.size() - n);
            if (ending != current) {
                flush(k);
                current = ending;
            }
            if (w.size() - tails[order[k]] >= n) eligible.push_back(order[k]);
        }
        flush(order.size());
    }
    return out;
}

// Greedy choice of up to `slots` suffixes, each time the one that saves the most bytes beyond what the
// suffixes already chosen save, net of its table entry (its bytes and terminator). Saved bytes only
// fall as suffixes are chosen, so a candidate's last count bounds its next one and most candidates are
// never counted again (lazy evaluation).
void Choose(const std::vector<Candidate> &candidates, bool simple, size_t slots, std::vector<uint8_t> *saved,
            std::vector<bool> *taken, std::vector<std::string> *chosen) {
    auto savingOf = [&](size_t c) -> int64_t {
        const size_t n = candidates[c].suffix.size();
        if (!simple && n < 2) return 0;
        const int64_t each = static_cast<int64_t>(simple ? n : n - 1);
        int64_t total = 0;
        for (uint32_t w : candidates[c].words)
            total += std::max<int64_t>(0, each - (*saved)[w]);
        return total - static_cast<int64_t>(n + 1);
    };
    using Item = std::pair<int64_t, size_t>;  // bound, candidate; ties go to the earlier candidate
    auto worse = [](const Item &a, const Item &b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    std::priority_queue<Item, std::vector<Item>, decltype(worse)> heap(worse);
    for (size_t c = 0; c < candidates.size(); ++c) {
        if ((*taken)[c]) continue;
        const int64_t s = savingOf(c);
        if (s > 0) heap.push({s, c});
    }
    while (!heap.empty() && chosen->size() < slots) {
        const Item top = heap.top();
        heap.pop();
        const int64_t now = savingOf(top.second);
        if (now <= 0) continue;
        if (!heap.empty() && now < heap.top().first) {
            heap.push({now, top.second});
            continue;
        }
        const Candidate &c = candidates[top.second];
        const uint8_t each = static_cast<uint8_t>(simple ? c.suffix.size() : c.suffix.size() - 1);
        for (uint32_t w : c.words)
            (*saved)[w] = std::max((*saved)[w], each);
        (*taken)[top.second] = true;
        chosen->push_back(c.suffix);
    }
}

// Drops the suffixes whose words would lose no more than the suffix's table entry costs if it were
// gone, each word falling back to its next best suffix (choices made later may have taken the words
// that made a suffix worth its place). Returns whether any was dropped.
bool Prune(const std::vector<std::string> &words, const std::vector<uint8_t> &tails,
           CLexSuffixTables *tables) {
    const SuffixCoder coder(*tables);
    std::vector<size_t> simpleSaved(tables->simple.size()), extendedSaved(tables->extended.size());
    for (size_t i = 0; i < words.size(); ++i) {
        SuffixCoder::Choice best, second;
        coder.BestTwo(std::string_view(words[i]).substr(tails[i]), &best, &second);
        if (best.length == 0) continue;
        (best.simple ? simpleSaved : extendedSaved)[best.index] += best.saved - second.saved;
    }
    auto keep = [](std::vector<std::string> *list, const std::vector<size_t> &saved) {
        std::vector<std::string> kept;
        for (size_t i = 0; i < list->size(); ++i)
            if (saved[i] > (*list)[i].size() + 1) kept.push_back((*list)[i]);
        const bool dropped = kept.size() != list->size();
        *list = std::move(kept);
        return dropped;
    };
    const bool a = keep(&tables->simple, simpleSaved);
    const bool b = keep(&tables->extended, extendedSaved);
    return a || b;
}

// ---- Laying the file out ------------------------------------------------------------------------------

void PutSection(std::string *out, uint32_t id, const std::string &payload) {
    PutBE32(out, id);
    PutBE32(out, static_cast<uint32_t>(payload.size()));
    *out += payload;
}

std::string SuffixTable(const std::vector<std::string> &list) {
    std::string bytes;
    for (const std::string &s : list) {
        bytes += s;
        bytes += '\0';
    }
    return bytes;
}

bool CheckTables(const CLexSuffixTables &tables, std::string *error) {
    if (tables.simple.size() > kMaxSimpleSuffixes || tables.extended.size() > kMaxExtendedSuffixes) {
        *error = "at most 30 simple and 256 extended suffixes can be coded";
        return false;
    }
    for (const auto *list : {&tables.simple, &tables.extended})
        for (const std::string &s : *list)
            if (CheckCLexWord(s) != CLexWordFault::kNone) {
                *error = "a suffix must have 1 to 63 bytes, none below 0x20";
                return false;
            }
    return true;
}

}  // namespace

CLexWordFault CheckCLexWord(std::string_view word) {
    if (word.empty()) return CLexWordFault::kEmpty;
    if (word.size() > kMaxWordBytes) return CLexWordFault::kTooLong;
    for (char c : word)
        if (static_cast<uint8_t>(c) < kFirstWordByte) return CLexWordFault::kControlByte;
    return CLexWordFault::kNone;
}

CLexSuffixTables ChooseCLexSuffixes(const std::vector<std::string> &sortedWords) {
    const std::vector<uint8_t> tails = TailStarts(sortedWords);
    const std::vector<Candidate> candidates = Candidates(sortedWords, tails);
    std::vector<uint8_t> saved(sortedWords.size(), 0);
    std::vector<bool> taken(candidates.size(), false);
    CLexSuffixTables tables;
    // The one-byte codes go to the suffixes that save the most; the two-byte ones take what is left.
    Choose(candidates, true, kMaxSimpleSuffixes, &saved, &taken, &tables.simple);
    Choose(candidates, false, kMaxExtendedSuffixes, &saved, &taken, &tables.extended);
    // Each round can only shorten the tables, so this ends; it rarely takes more than two.
    while (Prune(sortedWords, tails, &tables)) {
    }
    return tables;
}

bool BuildCLex(std::vector<std::string> words, const CLexWriterOptions &options, std::string *image,
               CLexWriteStats *stats, std::string *error) {
    CLexWriteStats s;
    for (const std::string &w : words)
        if (CheckCLexWord(w) != CLexWordFault::kNone) {
            *error = "a word must have 1 to 63 bytes, none below 0x20";
            return false;
        }
    // std::string orders by unsigned bytes, a word before its extensions: the order of CompareExact.
    std::sort(words.begin(), words.end());
    const size_t given = words.size();
    words.erase(std::unique(words.begin(), words.end()), words.end());
    s.duplicates = static_cast<uint32_t>(given - words.size());
    if (words.empty()) {
        *error = "there are no words to write";
        return false;
    }

    CLexSuffixTables chosen;
    if (options.suffixes) {
        if (!CheckTables(*options.suffixes, error)) return false;
        chosen = *options.suffixes;
    } else {
        chosen = ChooseCLexSuffixes(words);
    }
    const SuffixCoder coder(chosen);
    const std::vector<uint8_t> tails = TailStarts(words);

    std::string commonness;  // section 7's payload: the head, then the body
    if (options.commonness) {
        std::vector<uint8_t> classes(words.size(), 0);
        for (const auto &[word, c] : *options.commonness) {
            const auto at = std::lower_bound(words.begin(), words.end(), word);
            if (at == words.end() || *at != word) {
                *error = "a word with a commonness class is not among the words";
                return false;
            }
            if (c == 0 || c > kMaxCommonness) {
                *error = "a commonness class must be 1 to 99";
                return false;
            }
            classes[static_cast<size_t>(at - words.begin())] = c;
            ++s.classedWords;
        }
        const std::string body = EncodeCommonness(words, classes);
        PutBE32(&commonness, Crc32c(body.data(), body.size()));
        commonness += body;
    }

    std::string index, data;
    // One checksum for each index entry: its segment's, or 0 (that of no bytes) for a short word.
    std::vector<uint32_t> checksums;
    uint32_t entries = 0;
    for (size_t i = 0; i < words.size();) {
        const std::string &w = words[i];
        char key[kKeySize] = {};
        w.copy(key, std::min(w.size(), kKeySize));
        const size_t segmentStart = data.size();
        size_t end = i + 1;
        if (w.size() < kKeySize) {
            ++s.shortWords;
        } else {
            while (end < words.size() && words[end].size() >= kKeySize &&
                   words[end].compare(0, kKeySize, w, 0, kKeySize) == 0)
                ++end;
            for (size_t k = i; k < end; ++k) {
                const std::string_view tail = std::string_view(words[k]).substr(tails[k]);
                const SuffixCoder::Choice c = coder.Best(tail);
                data += static_cast<char>(tails[k] - kKeySize);
                data.append(tail.substr(0, tail.size() - c.length));
                if (c.length == 0) {
                    data += static_cast<char>(kWordEnd);
                } else if (c.simple) {
                    data += static_cast<char>(kFirstSimpleCode + c.index);
                } else {
                    data += static_cast<char>(kExtendedSuffix);
                    data += static_cast<char>(c.index);
                }
            }
            if (data.size() > UINT32_MAX) {
                *error = "the segments would take 4 GiB or more";
                return false;
            }
            const uint32_t size = static_cast<uint32_t>(data.size() - segmentStart);
            ++s.segments;
            if (size > s.largestSegment) {
                s.largestSegment = size;
                s.largestSegmentWords = static_cast<uint32_t>(end - i);
            }
        }
        index.append(key, kKeySize);
        PutBE32(&index, w.size() < kKeySize ? 0 : static_cast<uint32_t>(segmentStart));
        PutBE32(&index, w.size() < kKeySize ? 0 : static_cast<uint32_t>(data.size() - segmentStart));
        checksums.push_back(Crc32c(data.data() + segmentStart, data.size() - segmentStart));
        ++entries;
        i = end;
    }
    if (entries > kMaxIndexEntries) {
        *error = "the words need " + std::to_string(entries) + " index entries; a file holds at most 65535";
        return false;
    }

    std::string out;
    PutBE32(&out, kMagic);
    std::string value;
    PutBE32(&value, options.language);
    PutSection(&out, kSectionLanguage, value);
    value.clear();
    PutBE32(&value, options.section2);
    PutSection(&out, kSectionValue, value);
    const std::string simple = SuffixTable(chosen.simple), extended = SuffixTable(chosen.extended);
    std::string suffixes;
    PutBE32(&suffixes, static_cast<uint32_t>(simple.size()));
    suffixes += simple;
    PutBE32(&suffixes, static_cast<uint32_t>(extended.size()));
    suffixes += extended;
    PutSection(&out, kSectionSuffixes, suffixes);
    std::string indexPayload;
    PutBE32(&indexPayload, entries);
    indexPayload += index;
    PutSection(&out, kSectionIndex, indexPayload);
    // Extension sections go after the index and before the segments: section 5 stays last, so that a
    // file cut short anywhere is refused by every reader. The checksum section comes last of them, as
    // the checksum of the tables covers every byte outside it and outside the segments: all that is
    // written before it (section 7 whole, although our reader reads only its head), and section 5's
    // header after it.
    if (options.commonness) {
        s.commonnessBytes = static_cast<uint32_t>(kSectionHeaderSize + commonness.size());
        PutSection(&out, kSectionCommonness, commonness);
    }
    std::string segmentsHeader;
    PutBE32(&segmentsHeader, kSectionSegments);
    PutBE32(&segmentsHeader, static_cast<uint32_t>(data.size()));
    std::string checksumPayload;
    PutBE32(&checksumPayload,
            Crc32cExtend(Crc32c(out.data(), out.size()), segmentsHeader.data(), segmentsHeader.size()));
    for (uint32_t c : checksums)
        PutBE32(&checksumPayload, c);
    PutSection(&out, kSectionChecksums, checksumPayload);
    out += segmentsHeader;
    out += data;

    s.words = static_cast<uint32_t>(words.size());
    s.indexEntries = entries;
    s.simpleSuffixes = static_cast<uint32_t>(chosen.simple.size());
    s.extendedSuffixes = static_cast<uint32_t>(chosen.extended.size());
    s.bytes = out.size();
    *image = std::move(out);
    if (stats) *stats = s;
    return true;
}

bool WriteCLexFile(const std::string &path, const std::string &image, std::string *error) {
    kernel::ReplacementFile file;
    if (file.Begin(path) && file.Write(image) && file.Finish() && file.Commit()) return true;
    *error = kernel::LastFileError();
    return false;
}

}  // namespace orta
