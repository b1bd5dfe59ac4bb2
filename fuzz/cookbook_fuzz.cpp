// Fuzz target for the cookbook reader. Any bytes must give a result without a crash; a cookbook that is
// accepted must serialize to a document that reads back to the same recipes, and so must one whose
// every text was changed through the code page 1252 side (placeholders and all) and folded back in.
#include <stdint.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "platform/hostdocs/cookbook.h"

using namespace orta::host;
using orta_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Cookbook book;
    const CookbookResult result = book.Parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (result != CookbookResult::kOk) {
        Require(static_cast<int>(result) < 0 && !book.error().empty() && !book.is_open());
        return 0;
    }
    const auto texts = book.Texts();
    Cookbook again;
    Require(again.Parse(book.Serialize()) == CookbookResult::kOk);
    Require(again.Texts() == texts);

    // A correction on every text: one more word at the end, whatever the text held.
    for (int32_t s = 0; s < book.SectionCount(); ++s) {
        for (RTCBookItem *recipe : book.Recipes(s)) {
            RTCString title;
            recipe->GetTitle(title);
            recipe->SetTitle(title + " bis");
            RTCTextPropertyIterator it(recipe->GetPropertyList());
            for (it.First(); it.IsValid(); it.Next()) {
                RTCPropertyData value;
                it.GetPropertyData(value);
                value.SetStringValue(value.GetStringValue() + " \xE9t\xE9");
                Require(it.SetPropertyData(value, kANSIFormat));
            }
        }
    }
    Require(book.CommitChanges(false) == 1);
    const auto changed = book.Texts();
    Cookbook third;
    Require(third.Parse(book.Serialize()) == CookbookResult::kOk);
    // Read-only recipes keep their stored texts; the others read back as changed.
    const auto back = third.Texts();
    Require(back.size() == changed.size());
    for (size_t s = 0; s < back.size(); ++s) {
        Require(back[s].size() == changed[s].size());
        for (size_t r = 0; r < back[s].size(); ++r)
            Require(back[s][r] == (changed[s][r].readOnly ? texts[s][r] : changed[s][r]));
    }
    return 0;
}
