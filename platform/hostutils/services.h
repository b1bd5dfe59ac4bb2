// The host's service names and reference tags, and its service registry. A plug-in registers each of
// its services for a tag (what the service works on) under a name, with its module name; the host
// finds the module again by tag and name when it starts the service.
#ifndef ORTA_PLATFORM_HOSTUTILS_SERVICES_H
#define ORTA_PLATFORM_HOSTUTILS_SERVICES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Service names.
extern const char vSpell[];
extern const char vEditDictionary[];
// Reference tags: a cookbook selection, no particular reference, the user dictionary.
extern const std::uint32_t kCookbookSel;
extern const std::uint32_t kNoRefTag;
extern const std::uint32_t kUserDictionary;

class ServiceRegistry {
  public:
    virtual ~ServiceRegistry() = default;
    // Registers the service name for tag in module; non-zero when registered.
    virtual int RegisterService(std::uint32_t tag, const char *name, const char *module) = 0;
};

// The host's registry. It refuses a registration without a name or a module, one whose name or module
// is longer than kMaxNameLength, and a second registration of the same tag and name.
class HostServiceRegistry : public ServiceRegistry {
  public:
    static constexpr std::size_t kMaxNameLength = 255;
    struct Entry {
        std::uint32_t tag;
        std::string name;
        std::string module;
    };

    // The process's registry.
    static HostServiceRegistry &Instance();

    int RegisterService(std::uint32_t tag, const char *name, const char *module) override;
    // The module registered for tag and name (same bytes).
    std::optional<std::string> Find(std::uint32_t tag, const std::string &name) const;
    const std::vector<Entry> &Entries() const { return entries_; }
    // Test switch: refuse the next count registrations.
    void RefuseNext(int count) { refuse_ = count; }
    void Clear();

  private:
    std::vector<Entry> entries_;
    int refuse_ = 0;
};

#endif
