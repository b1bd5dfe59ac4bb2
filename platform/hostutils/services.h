// The host's service names and reference tags, and its service registry. A plug-in registers each of
// its services for a tag (what the service works on) under a name, with its module name; the host
// finds the module again by tag and name when it starts the service.
#ifndef ORTA_PLATFORM_HOSTUTILS_SERVICES_H
#define ORTA_PLATFORM_HOSTUTILS_SERVICES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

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

// Something that can be told about a change of what it observes. The default does nothing and
// answers nothing.
class AFXObserver {
  public:
    virtual ~AFXObserver();
    virtual void Notify(void *reference);
    virtual int Query(void *reference);
};

// A host object that observers attach to (a selection of recipes, say).
class KRObject {
  public:
    // Services still attached forget this object, so that none reaches it once it is gone.
    virtual ~KRObject();
    virtual void Attach(AFXObserver *observer);
    virtual void Detach(AFXObserver *observer);
    const std::vector<AFXObserver *> &Observers() const { return observers_; }

  private:
    std::vector<AFXObserver *> observers_;
};

// A service of a plug-in: bound to a window and to the host object it works on (its subject), then
// run. It is attached to its subject from Bind until it is destroyed or given another subject.
class KRService : public AFXObserver {
  public:
    ~KRService() override;
    void Notify(void *reference) override;
    int Query(void *reference) override;
    virtual KRObject *GetSubject() const { return subject_; }
    // Detaches from the subject held, then attaches to subject (none: no subject).
    virtual void SetSubject(KRObject *subject);
    virtual orta::win::HWND GetWindow() const { return window_; }
    // Both run the service with argument; value is not used.
    virtual int32_t Execute(int32_t value, void *argument);
    virtual int32_t ExecuteAlt(int32_t value, void *argument);
    virtual int32_t Run(void *argument) = 0;
    virtual void Bind(orta::win::HWND window, KRObject *subject);
    // The subject is being destroyed: the service holds none from now on.
    void SubjectGone(const KRObject *subject);

  private:
    orta::win::HWND window_ = orta::win::kNoWindow;
    KRObject *subject_ = nullptr;
};

// What a plug-in hands the host to make its services: a new service for tag and name, or none.
class KRClassFactory {
  public:
    virtual ~KRClassFactory();
    virtual KRService *CreateService(std::uint32_t tag, std::string name) = 0;
};

#endif
