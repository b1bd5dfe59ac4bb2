// The host's recipe objects, properties, iterators and selections: plain in-memory objects; the
// cookbook (cookbook.cpp) fills them from its file and folds their changes back.
#include "platform/hostdocs/host_docs.h"

namespace orta::host {

RTCString HostString(int id) {
    // The host's own strings are French, code page 1252.
    if (id == kReadOnlyRecipeString)
        return "La recette \xAB %s \xBB est en lecture seule : les corrections ne seront pas "
               "enregistr\xE9"
               "es.";
    return RTCString();
}

// ---- Properties --------------------------------------------------------------------------------

const RTCProperty *RTCPropertyList::Find(const RTCPropertyID &id) const {
    for (const RTCProperty &p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

void RTCPropertyList::SetText(size_t index, const RTCString &cp1252) {
    if (index >= properties_.size()) return;
    RTCProperty &p = properties_[index];
    if (p.text.bytes == cp1252) return;
    // The text as first converted stays with the property: writing it back gives every unchanged byte
    // its original, and each placeholder of a corrected stretch the original of the one it replaced.
    p.text.bytes = cp1252;
    if (object_) object_->SetModified(true);
}

rtcBasePropertyIterator::operator RTCPropertyID() const {
    if (!IsValid()) return RTCPropertyID{};
    return list_->properties()[pos_].id;
}

bool rtcBasePropertyIterator::SetPropertyData(const RTCPropertyData &data, RTCTag format) {
    if (!IsValid() || format != kANSIFormat) return false;
    list_->SetText(pos_, data.GetStringValue());
    return true;
}

bool RTCPropertyWithFormatIterator::GetPropertyData(RTCPropertyData &data) const {
    if (!IsValid()) {
        data.SetStringValue(RTCString());
        return false;
    }
    data.SetStringValue(list_->properties()[pos_].text.bytes);
    return true;
}

// ---- Objects -----------------------------------------------------------------------------------

void RTCObject::SetTitle(const RTCString &cp1252) {
    if (title_.bytes == cp1252) return;
    title_.bytes = cp1252;
    modified_ = true;
}

int RTCObject::Commit() {
    // An object of no document (or whose document is gone) has nowhere to store its changes: they
    // stay, and the caller hears that nothing was stored.
    return 0;
}

// ---- Selections --------------------------------------------------------------------------------

RTCRef<RTCObject> KRSelectionEntry::GetItem(int32_t index) const {
    if (index < 0 || index >= GetItemCount()) return RTCRef<RTCObject>();
    return items_[static_cast<size_t>(index)];
}

void KRSelectionEntry::GetItemName(int32_t index, RTCString &out) const {
    out.clear();
    if (index < 0 || index >= GetItemCount()) return;
    const RTCObject *item = items_[static_cast<size_t>(index)].get();
    if (item) item->GetTitle(out);
}

RTCRef<KRSelectionEntry> KRSelection::GetEntry(int32_t index) const {
    if (index < 0 || index >= GetEntryCount()) return RTCRef<KRSelectionEntry>();
    return entries_[static_cast<size_t>(index)];
}

}  // namespace orta::host
