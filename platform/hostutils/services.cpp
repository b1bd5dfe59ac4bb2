// The host's service names, tags and registry.

#include "platform/hostutils/services.h"

#include <cstring>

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
    if (refuse_ > 0) {
        --refuse_;
        return 0;
    }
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
