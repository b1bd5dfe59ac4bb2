// recipe-host: a small host application for the plug-in. It sets its main window, loads the plug-in
// from its own directory, gives it the service registry, takes its class factory, opens a cookbook and
// runs the spell service on the whole cookbook or on the recipes named on the command line, or the
// edit-dictionary service, in the terminal.
//
//   recipe-host [--plugin FILE] COOKBOOK [RECIPE TITLE]...
//   recipe-host [--plugin FILE] --edit-dictionary
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/hostdocs/cookbook.h"
#include "platform/hostutils/services.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/text/cp1252.h"
#include "platform/window/window.h"

namespace {

using RegisterFunction = int32_t (*)(ServiceRegistry &);
using InitPluginFunction = int32_t (*)(KRClassFactory **);

constexpr const char kPluginFile[] = "ZIVavurIVU.so";

// Returns the exit status for a bad command line, so callers can write "return Usage()"; the help
// option prints the same text but drops this value and exits with 0.
int Usage() {
    fprintf(stderr,
            "usage: recipe-host [--plugin FILE] COOKBOOK [RECIPE TITLE]...\n"
            "       recipe-host [--plugin FILE] --edit-dictionary\n"
            "Checks the spelling of the recipes of COOKBOOK (all of them, or those whose titles are given)\n"
            "in the terminal, or edits the user dictionary. The plug-in is looked for beside the program.\n");
    return 2;
}

// Cuts the program's path at its last slash: /opt/host/recipe-host gives /opt/host, and
// /recipe-host gives an empty string, which still makes a right path once main appends "/" and the
// file name. When the link cannot be read the result is ".", the current directory.
std::string OwnDirectory() {
    char path[4096];
    // readlink writes no terminator, so one byte of the buffer is held back for the one set below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string dir = path;
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "." : dir.substr(0, slash);
}

// The plug-in, loaded and released with the host.
class Plugin {
  public:
    // Unmaps the plug-in's code, so every object the plug-in made must be gone by then.
    ~Plugin() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    // Meant for one call per object, since a second would overwrite the handle without closing it.
    // If an entry point is missing the handle is kept, and the destructor closes it.
    bool Load(const std::string &path) {
        // RTLD_NOW makes an unresolved function fail here, with a message, instead of in the
        // middle of a later call; RTLD_LOCAL keeps the plug-in's symbols from resolving those of
        // libraries loaded later.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            error_ = dlerror();
            return false;
        }
        register_ = reinterpret_cast<RegisterFunction>(dlsym(handle_, "Register"));
        initPlugin_ = reinterpret_cast<InitPluginFunction>(dlsym(handle_, "InitPlugin"));
        if (register_ == nullptr || initPlugin_ == nullptr) {
            error_ = path + " is not a plug-in: Register or InitPlugin is missing";
            return false;
        }
        return true;
    }
    const std::string &error() const { return error_; }
    // Like InitPlugin, calls through a pointer that is null until Load has returned true.
    int32_t Register(ServiceRegistry &registry) const { return register_(registry); }
    int32_t InitPlugin(KRClassFactory **place) const { return initPlugin_(place); }

  private:
    void *handle_ = nullptr;
    RegisterFunction register_ = nullptr;
    InitPluginFunction initPlugin_ = nullptr;
    std::string error_;
};

// The recipes whose titles (UTF-8) are named, in one entry; all of them when none are.
orta::host::RTCRef<orta::host::KRSelection> Choose(const orta::host::Cookbook &book,
                                                   const std::vector<std::string> &titles,
                                                   std::vector<std::string> *missing) {
    // No titles means no filter, so the book's own selection is used and missing stays untouched.
    if (titles.empty()) return book.Selection();
    orta::host::RTCRef<orta::host::KRSelection> selection(new orta::host::KRSelection);
    orta::host::RTCRef<orta::host::KRSelectionEntry> entry(new orta::host::KRSelectionEntry);
    // Texts are matched to recipes by position: texts[section][i] must describe item i of
    // Recipes(section).
    const auto texts = book.Texts();
    for (const std::string &title : titles) {
        bool found = false;
        for (int32_t section = 0; section < book.SectionCount(); ++section) {
            const auto recipes = book.Recipes(section);
            for (size_t i = 0; i < recipes.size(); ++i) {
                // The comparison is exact, byte for byte, and the search goes on after a match, so
                // a title found in two sections adds both recipes.
                if (texts[static_cast<size_t>(section)][i].title == title) {
                    entry->AddItem(recipes[i]);
                    found = true;
                }
            }
        }
        if (!found) missing->push_back(title);
    }
    selection->AddEntry(entry.get());
    return selection;
}

}  // namespace

// Checks the arguments, the cookbook and the titles before any plug-in code is loaded, then goes
// through Register, InitPlugin, CreateService, Bind and Execute in that order. Exits with 0 when
// the service returns 1, with 2 for bad usage or an unknown title, and with 1 for other failures.
int main(int argc, char **argv) {
    std::string pluginPath = OwnDirectory() + "/" + kPluginFile;
    std::string cookbookPath;
    std::vector<std::string> titles;
    bool editDictionary = false;
    for (int i = 1; i < argc; ++i) {
        // As the last argument, --plugin has no value to take; it falls through to the branch for
        // unknown options and prints the usage.
        if (strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
            pluginPath = argv[++i];
        } else if (strcmp(argv[i], "--edit-dictionary") == 0) {
            editDictionary = true;
        } else if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            Usage();
            return 0;
        } else if (argv[i][0] == '-') {
            return Usage();
        } else if (cookbookPath.empty()) {
            cookbookPath = argv[i];
        } else {
            titles.push_back(argv[i]);
        }
    }
    // Exactly one of the two modes must be chosen: with both, true == true, and with neither,
    // false == false, so either way the usage is printed.
    if (editDictionary == !cookbookPath.empty()) return Usage();

    orta::host::Cookbook book;
    if (!editDictionary && book.Open(cookbookPath) != orta::host::CookbookResult::kOk) {
        fprintf(stderr, "recipe-host: %s\n", book.error().c_str());
        return 1;
    }
    std::vector<std::string> missing;
    const auto selection =
        editDictionary ? orta::host::RTCRef<orta::host::KRSelection>() : Choose(book, titles, &missing);
    for (const std::string &title : missing)
        fprintf(stderr, "recipe-host: no recipe is called \"%s\"\n", title.c_str());
    // Stops only after every unknown title has been reported, and before anything is checked.
    if (!missing.empty()) return 2;

    // Declared before factory and service, so on an early return they are destroyed first, while
    // the library is still loaded.
    Plugin plugin;
    if (!plugin.Load(pluginPath)) {
        fprintf(stderr, "recipe-host: cannot load the plug-in: %s\n", plugin.error().c_str());
        return 1;
    }
    HostServiceRegistry &registry = HostServiceRegistry::Instance();
    if (!plugin.Register(registry)) {
        fprintf(stderr, "recipe-host: the plug-in's services could not be registered\n");
        return 1;
    }
    KRClassFactory *rawFactory = nullptr;
    // The returned value is not looked at; success is judged below by whether a factory was
    // stored.
    plugin.InitPlugin(&rawFactory);
    std::unique_ptr<KRClassFactory> factory(rawFactory);
    const uint32_t tag = editDictionary ? kUserDictionary : kCookbookSel;
    const char *name = editDictionary ? vEditDictionary : vSpell;
    if (!factory || !registry.Find(tag, name)) {
        fprintf(stderr, "recipe-host: the plug-in offers no such service\n");
        return 1;
    }
    std::unique_ptr<KRService> service(factory->CreateService(tag, name));
    if (!service) {
        fprintf(stderr, "recipe-host: the plug-in made no service\n");
        return 1;
    }

    // The application's main window: the dialogs' owner.
    const orta::win::HWND mainWindow =
        orta::win::CreateWindow(orta::win::WindowClass::kFrame, orta::win::WS_VISIBLE, "Recettes",
                                {0, 0, 800, 512}, orta::win::kNoWindow, 0);
    orta::win::SetMainWindow(mainWindow);

    orta::term::TerminalFrontEnd front;
    if (!front.Start()) {
        fprintf(stderr, "recipe-host: needs a terminal on standard input and output\n");
        return 1;
    }
    service->Bind(mainWindow, editDictionary ? nullptr : selection.get());
    const int32_t result = service->Execute(0, nullptr);
    // The service goes before the factory that made it, and both before the front end stops and
    // their owner window is destroyed.
    service.reset();
    factory.reset();
    front.Stop();
    orta::win::DestroyWindow(mainWindow);
    if (!editDictionary) {
        // What the check left in the file.
        orta::host::Cookbook after;
        // Reads the file again, because book holds what was read before the service ran. A failure
        // here only drops the summary; the exit status still comes from result.
        if (after.Open(cookbookPath) == orta::host::CookbookResult::kOk) {
            size_t recipes = 0;
            for (const auto &section : after.Texts())
                recipes += section.size();
            fprintf(stderr, "recipe-host: %s: %zu recipes checked\n", cookbookPath.c_str(), recipes);
        }
    }
    return result == 1 ? 0 : 1;
}
