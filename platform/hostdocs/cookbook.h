// The cookbook document behind the host's recipe objects: a UTF-8 JSON file of sections holding
// recipes (format in cookbook_format.md beside this file). Opening it builds one RTCBookItem per
// recipe; committing folds the recipes' changed texts back into the document and replaces the file
// through the atomic file layer. Every byte outside the changed strings is written back as it was
// read, and a file that cannot be read as a cookbook is refused and never written.
#ifndef ORTA_PLATFORM_HOSTDOCS_COOKBOOK_H
#define ORTA_PLATFORM_HOSTDOCS_COOKBOOK_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostdocs/host_docs.h"

namespace orta::host {

// Results of opening and storing a cookbook: 0 is success, every failure is negative.
enum class CookbookResult : int {
    kOk = 0,
    kCannotRead = -1,   // the file is missing, not a regular file, or a read failed
    kTooLarge = -2,     // larger than kMaxCookbookBytes
    kNotJson = -3,      // not well-formed JSON (invalid UTF-8 included), or nested too deep
    kWrongShape = -4,   // JSON, but not sections of recipes with text fields
    kNotOpen = -5,      // nothing was opened (or opening failed): there is nothing to store
    kWriteFailed = -6,  // the file could not be replaced; the old file is still there
};

inline constexpr size_t kMaxCookbookBytes = 64u << 20;
// JSON nesting deeper than this is refused before parsing, so that no reader or writer recurses
// without bound.
inline constexpr int kMaxCookbookDepth = 64;

// One recipe's texts in UTF-8, for comparing cookbooks by what they hold.
struct RecipeTexts {
    std::string title;
    bool readOnly = false;
    std::vector<std::pair<RTCPropertyID, std::string>> properties;
    friend bool operator==(const RecipeTexts &, const RecipeTexts &) = default;
};

class Cookbook : public RTCOwner {
  public:
    Cookbook();
    ~Cookbook() override;  // detaches the recipes still referenced elsewhere
    Cookbook(const Cookbook &) = delete;
    Cookbook &operator=(const Cookbook &) = delete;

    // Reads and parses the file at path; on success it becomes the file that commits replace. On
    // failure the cookbook holds nothing, error() says why and a log line is written.
    CookbookResult Open(const std::string &path);
    // Parses bytes as a cookbook that has no file (commits fold changes in and store nothing).
    CookbookResult Parse(std::string_view bytes);
    bool is_open() const { return open_; }
    const std::string &path() const { return path_; }
    // The reason of the last failure, UTF-8; empty after a success.
    const std::string &error() const { return error_; }

    // All sections as a selection (an entry per section, an item per recipe).
    RTCRef<KRSelection> Selection() const;
    int32_t SectionCount() const { return static_cast<int32_t>(sections_.size()); }
    // The recipe objects of a section (none outside).
    std::vector<RTCBookItem *> Recipes(int32_t section) const;
    // What every recipe holds now, section by section, in the document's order (folded or not).
    std::vector<std::vector<RecipeTexts>> Texts() const;

    // The document as it would be stored now: the bytes that were read, with the string of each text
    // folded in that differs from what the file says replaced by that text in JSON form (and a title
    // member added to a recipe that had none). Nothing else changes: numbers, spacing, key order, the
    // escapes of untouched strings, a final newline or its absence. Empty when not open.
    std::string Serialize();
    // Stores the document: into the file through a replacement file. kOk, kNotOpen or kWriteFailed.
    CookbookResult Store();

    // ---- RTCOwner ----
    int CommitChanges(bool all) override;
    int SaveDocument(bool force) override;
    void Notify(const AFXChanged &change) override;
    std::string FailureReason() const override { return error_; }

    // The notices heard so far, by hint.
    const std::vector<RTCTag> &notices() const { return notices_; }
    // Whether changes have been folded in but not yet stored.
    bool pending() const { return !folded_.empty(); }

  private:
    struct Impl;
    CookbookResult Fail(CookbookResult result, const std::string &message);
    CookbookResult ParseBytes(std::string bytes);
    void Clear();
    void Fold(bool all);
    void FoldRecipe(size_t section, size_t recipe);

    std::unique_ptr<Impl> impl_;
    std::vector<std::vector<RTCRef<RTCBookItem>>> sections_;
    std::string path_;
    std::string error_;
    bool open_ = false;
    std::vector<std::pair<size_t, size_t>> folded_;  // folded in, not yet stored
    std::vector<RTCTag> notices_;
};

// A name for a result, for messages and logs.
const char *CookbookResultName(CookbookResult result);

}  // namespace orta::host

#endif
