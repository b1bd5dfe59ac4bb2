// The host application's recipe documents as the plug-in sees them: tags and property ids, the
// properties of a recipe with their iterators, recipe objects and their owner, the change notice, and
// the selection of entries and items that a check walks. Shared library, so that the host application
// and the plug-in meet the same objects. Texts handed across are code page 1252; the documents behind
// them (cookbook.h) keep UTF-8, and nothing that code page 1252 cannot hold is lost on the way.
#ifndef ORTA_PLATFORM_HOSTDOCS_HOST_DOCS_H
#define ORTA_PLATFORM_HOSTDOCS_HOST_DOCS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/hostutils/services.h"
#include "platform/text/cp1252.h"

namespace orta::host {

// The host's string type: code page 1252 bytes.
using RTCString = std::string;

// ---- Tags --------------------------------------------------------------------------------------

// Names a property or a format; compared by value. Values are four-character codes.
struct RTCTag {
    uint32_t value = 0;
    friend constexpr bool operator==(RTCTag a, RTCTag b) { return a.value == b.value; }
    friend constexpr bool operator!=(RTCTag a, RTCTag b) { return a.value != b.value; }
};

constexpr RTCTag MakeTag(const char (&code)[5]) {
    return RTCTag{static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
                  static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
                  static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
                  static_cast<uint32_t>(static_cast<unsigned char>(code[3]))};
}

inline constexpr RTCTag kRTCDefaultPropertyType = RTCTag{0};

// The recipe fields.
inline constexpr RTCTag kRecipeTitle = MakeTag("titl");
inline constexpr RTCTag kRecipeDescription = MakeTag("desc");
inline constexpr RTCTag kRecipeIngrUnit = MakeTag("iunt");
inline constexpr RTCTag kRecipeIngrName = MakeTag("inam");
inline constexpr RTCTag kRecipeIngrPrep = MakeTag("iprp");
inline constexpr RTCTag kRecipeDirectionText = MakeTag("dirt");
inline constexpr RTCTag kRecipeAuthor = MakeTag("auth");
inline constexpr RTCTag kRecipeSource = MakeTag("srce");
inline constexpr RTCTag kRecipeCopyright = MakeTag("copy");
inline constexpr RTCTag kRecipeAltSource = MakeTag("asrc");
inline constexpr RTCTag kRecipeAltSourceLabel = MakeTag("aslb");
inline constexpr RTCTag kRecipeNotes = MakeTag("note");
inline constexpr RTCTag kRecipeServingIdeas = MakeTag("serv");
inline constexpr RTCTag kRecipeWine = MakeTag("wine");

// Formats of property data: code page 1252 text is the only one the text properties take.
inline constexpr RTCTag kANSIFormat = MakeTag("ANSI");
// The hint of a change notice that asks for everything about an object to be shown again.
inline constexpr RTCTag kUpdateAll = MakeTag("uall");

// The host's string resource warning that a recipe is read-only; formatted with the recipe's title.
inline constexpr int kReadOnlyRecipeString = 50166;
// The host's string resource with id in code page 1252, or an empty text when it has none.
RTCString HostString(int id);

// A tag plus a 32-bit value: which ingredient or which direction step a property belongs to (0 for
// the fields a recipe has once).
struct RTCPropertyID {
    RTCTag tag = kRTCDefaultPropertyType;
    uint32_t index = 0;
    friend constexpr bool operator==(const RTCPropertyID &a, const RTCPropertyID &b) {
        return a.tag == b.tag && a.index == b.index;
    }
};

// ---- Counted references ------------------------------------------------------------------------

// Objects handed out by reference count: taken when stored, released when replaced or dropped.
class RTCCounted {
  public:
    RTCCounted() = default;
    RTCCounted(const RTCCounted &) = delete;
    RTCCounted &operator=(const RTCCounted &) = delete;
    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) delete this;
    }
    int ref_count() const { return refs_; }

  protected:
    virtual ~RTCCounted() = default;

  private:
    int refs_ = 0;
};

// Holds one reference to a counted object (or none).
template <class T>
class RTCRef {
  public:
    RTCRef() = default;
    RTCRef(T *p) : p_(p) {  // NOLINT: implicit, as a raw pointer is stored into it
        if (p_) p_->AddRef();
    }
    RTCRef(const RTCRef &other) : RTCRef(other.p_) {}
    RTCRef(RTCRef &&other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    RTCRef &operator=(RTCRef other) noexcept {
        T *old = p_;
        p_ = other.p_;
        other.p_ = old;
        return *this;
    }
    ~RTCRef() { Reset(); }
    void Reset() {
        T *old = p_;
        p_ = nullptr;
        if (old) old->Release();
    }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T *p_ = nullptr;
};

// ---- Properties --------------------------------------------------------------------------------

// The value of one property as handed out and taken back.
class RTCPropertyData {
  public:
    RTCPropertyData() = default;
    const RTCString &GetStringValue() const { return value_; }
    void SetStringValue(const RTCString &value) { value_ = value; }

  private:
    RTCString value_;
};

class RTCObject;

// One text property: its id and its text, kept as code page 1252 with the originals of the
// characters the code page cannot hold set aside, so that writing it back restores them.
struct RTCProperty {
    RTCPropertyID id;
    text::Cp1252Text text;
};

// The properties of one recipe, in their order.
class RTCPropertyList {
  public:
    explicit RTCPropertyList(RTCObject *object) : object_(object) {}
    RTCPropertyList(const RTCPropertyList &) = delete;
    RTCPropertyList &operator=(const RTCPropertyList &) = delete;

    std::vector<RTCProperty> &properties() { return properties_; }
    const std::vector<RTCProperty> &properties() const { return properties_; }
    // The first property with this id, or null.
    const RTCProperty *Find(const RTCPropertyID &id) const;
    // Sets the text of properties()[index] and marks the recipe modified when it changed.
    void SetText(size_t index, const RTCString &cp1252);

  private:
    RTCObject *object_;
    std::vector<RTCProperty> properties_;
};

// Walks the properties of a list. Built on the list's first property.
class rtcBasePropertyIterator {
  public:
    explicit rtcBasePropertyIterator(RTCPropertyList *list) : list_(list) {}
    virtual ~rtcBasePropertyIterator() = default;
    rtcBasePropertyIterator(const rtcBasePropertyIterator &) = delete;
    rtcBasePropertyIterator &operator=(const rtcBasePropertyIterator &) = delete;

    void First() { pos_ = 0; }
    void Next() {
        if (IsValid()) ++pos_;
    }
    // Whether it stands on a property.
    bool IsValid() const { return list_ && pos_ < list_->properties().size(); }
    // The current property's id (kRTCDefaultPropertyType when it stands on none).
    operator RTCPropertyID() const;  // NOLINT: the host's iterators convert to their id
    // Stores data into the current property. Only kANSIFormat is taken; false for another format or
    // when the iterator stands on no property.
    bool SetPropertyData(const RTCPropertyData &data, RTCTag format);

  protected:
    RTCPropertyList *list_;
    size_t pos_ = 0;
};

class RTCPropertyWithFormatIterator : public rtcBasePropertyIterator {
  public:
    using rtcBasePropertyIterator::rtcBasePropertyIterator;
    // Fills data from the current property (an empty text when it stands on none).
    bool GetPropertyData(RTCPropertyData &data) const;
};

// The iterator over a recipe's text properties.
class RTCTextPropertyIterator : public RTCPropertyWithFormatIterator {
  public:
    explicit RTCTextPropertyIterator(RTCPropertyList *list) : RTCPropertyWithFormatIterator(list) {}
};

// ---- Objects and their owner -------------------------------------------------------------------

// The base of the host's change notices.
class AFXChanged {
  public:
    virtual ~AFXChanged() = default;
    // What should be shown again; kRTCDefaultPropertyType when the notice does not say.
    virtual RTCTag GetHint() const { return kRTCDefaultPropertyType; }
};

// The document that owns objects: commits their changes and hears of them.
class RTCOwner {
  public:
    virtual ~RTCOwner() = default;
    // First commit: folds the changes of the owner's modified objects into the document and stores it
    // (all: every object, modified or not). Non-zero on success. Objects stay modified until their
    // changes are stored, so a failed commit loses nothing and the next one tries again.
    virtual int CommitChanges(bool all) = 0;
    // Second commit: stores what was folded in and not yet stored (force: also when nothing is
    // pending). Non-zero on success.
    virtual int SaveDocument(bool force) = 0;
    virtual void Notify(const AFXChanged &change) = 0;
    // Why the last commit failed, in UTF-8 for the person who sees it ("cannot write '/a/b.json': No
    // space left on device"); empty when the owner cannot say.
    virtual std::string FailureReason() const { return std::string(); }
};

class RTCObject : public RTCCounted {
  public:
    void GetTitle(RTCString &out) const { out = title_.bytes; }
    // Marks the object modified when the title changes.
    void SetTitle(const RTCString &cp1252);
    bool IsModified() const { return modified_; }
    bool IsReadOnly() const { return readOnly_; }
    // The document that owns the object; null once it is gone or for an object of none.
    RTCOwner *GetOwner() const { return owner_; }
    // The object's own commit, used when it has no owner. These objects have no storage of their
    // own: it stores nothing, leaves them modified and returns 0 (non-zero would be success).
    virtual int Commit();

    // For the owner.
    void SetModified(bool modified) { modified_ = modified; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void SetOwner(RTCOwner *owner) { owner_ = owner; }
    const text::Cp1252Text &title() const { return title_; }
    text::Cp1252Text &title() { return title_; }

  private:
    text::Cp1252Text title_;
    bool modified_ = false;
    bool readOnly_ = false;
    RTCOwner *owner_ = nullptr;
};

// A recipe: an object with text properties.
class RTCBookItem : public RTCObject {
  public:
    RTCBookItem() : properties_(this) {}
    RTCPropertyList *GetPropertyList() { return &properties_; }
    const RTCPropertyList *GetPropertyList() const { return &properties_; }

  private:
    RTCPropertyList properties_;
};

// ---- The selection -----------------------------------------------------------------------------

// One entry of a selection (a section of a cookbook): its items in order.
class KRSelectionEntry : public RTCCounted {
  public:
    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    // The item at index, or none outside the entry.
    RTCRef<RTCObject> GetItem(int32_t index) const;
    // The item's name (its title) into out; empty outside the entry.
    void GetItemName(int32_t index, RTCString &out) const;

    void AddItem(RTCObject *item) { items_.emplace_back(item); }

  private:
    std::vector<RTCRef<RTCObject>> items_;
};

// A selection is a host object that services attach to while they work on it.
class KRSelection : public RTCCounted, public ::KRObject {
  public:
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    // The entry at index, or none outside the selection.
    RTCRef<KRSelectionEntry> GetEntry(int32_t index) const;

    void AddEntry(KRSelectionEntry *entry) { entries_.emplace_back(entry); }

  private:
    std::vector<RTCRef<KRSelectionEntry>> entries_;
};

}  // namespace orta::host

#endif
