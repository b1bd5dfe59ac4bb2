// The host's service names, tags and registry.

#include "platform/hostutils/services.h"

#include <algorithm>
#include <cstring>

// Keeps a linearly searched list of service registrations, and ties services to the objects they
// work on. That tie has two ends: the service holds a pointer to its subject, and the subject
// lists the service among its observers. SetSubject changes both ends together. Whichever side is
// destroyed first clears the other end, the service by detaching and the object by calling
// SubjectGone.
const char vSpell[] = "Spell";
const char vEditDictionary[] = "EditDictionary";
// Four-character codes, as the host writes its tags.
const std::uint32_t kCookbookSel = 0x43424B53;     // "CBKS"
const std::uint32_t kNoRefTag = 0x4E4F5246;        // "NORF"
const std::uint32_t kUserDictionary = 0x55444943;  // "UDIC"

HostServiceRegistry &HostServiceRegistry::Instance() {
    static HostServiceRegistry registry;
    return registry;
}

int HostServiceRegistry::RegisterService(std::uint32_t tag, const char *name, const char *module) {
    // Counted before the arguments are looked at, so a call with a bad name uses up a refusal too.
    if (refuse_ > 0) {
        --refuse_;
        return 0;
    }
    // The null tests must come before the dereferences and strlen. A length of 255 still passes,
    // 256 does not.
    if (name == nullptr || module == nullptr || *name == '\0' || *module == '\0') return 0;
    if (std::strlen(name) > kMaxNameLength || std::strlen(module) > kMaxNameLength) return 0;
    if (Find(tag, name)) return 0;
    entries_.push_back({tag, name, module});
    return 1;
}

std::optional<std::string> HostServiceRegistry::Find(std::uint32_t tag, const std::string &name) const {
    for (const Entry &e : entries_)
        if (e.tag == tag && e.name == name) return e.module;
    return std::nullopt;
}

void HostServiceRegistry::Clear() {
    entries_.clear();
    refuse_ = 0;
}

AFXObserver::~AFXObserver() = default;
void AFXObserver::Notify(void *) {}
int AFXObserver::Query(void *) {
    return 0;
}

KRObject::~KRObject() {
    // A copy: each service forgets this object without detaching from it.
    const std::vector<AFXObserver *> observers = observers_;
    for (AFXObserver *observer : observers)
        if (auto *service = dynamic_cast<KRService *>(observer)) service->SubjectGone(this);
}

void KRObject::Attach(AFXObserver *observer) {
    if (observer != nullptr) observers_.push_back(observer);
}

// Takes out one entry only: Attach does not filter duplicates, so an observer attached twice needs
// two calls.
void KRObject::Detach(AFXObserver *observer) {
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end()) observers_.erase(it);
}

KRService::~KRService() {
    if (subject_ != nullptr) subject_->Detach(this);
}

void KRService::Notify(void *reference) {
    AFXObserver::Notify(reference);
}

int KRService::Query(void *reference) {
    return AFXObserver::Query(reference);
}

void KRService::SetSubject(KRObject *subject) {
    // Detaching first keeps a single entry when the same subject is set again.
    if (subject_ != nullptr) subject_->Detach(this);
    subject_ = subject;
    if (subject_ != nullptr) subject_->Attach(this);
}

int32_t KRService::Execute(int32_t, void *argument) {
    return Run(argument);
}

int32_t KRService::ExecuteAlt(int32_t, void *argument) {
    return Run(argument);
}

void KRService::SubjectGone(const KRObject *subject) {
    if (subject_ == subject) subject_ = nullptr;
}

void KRService::Bind(orta::win::HWND window, KRObject *subject) {
    window_ = window;
    SetSubject(subject);
}

KRClassFactory::~KRClassFactory() = default;
