// The plug-in's entry points and services: what the host application finds in the library once it
// has loaded it. Register announces the services under the module name; InitPlugin hands over the
// class factory that makes them. The spell service checks the recipes of a selection; the
// edit-dictionary service opens the dictionary editor. Both work through a CSpellChecker made for the
// run, after pointing the lexicon directories at the application's directory.
#ifndef ORTA_PLUGIN_PLUGIN_H
#define ORTA_PLUGIN_PLUGIN_H

#include <stdint.h>

#include <string>

#include "platform/hostutils/services.h"

class CSpellChecker;

// The name the library's services are registered under.
inline constexpr const char kPluginModuleName[] = "ZIVavurIVU";

extern "C" {
// 1 when all three services were registered, 0 as soon as the registry refuses one.
int32_t Register(ServiceRegistry &registry);
// Stores a new factory in *place (none when memory cannot be had); always 1. The host owns it.
int32_t InitPlugin(KRClassFactory **place);
}

class KRSpellClassFactory : public KRClassFactory {
  public:
    // A spell service for a cookbook selection or no particular reference under vSpell; an
    // edit-dictionary service under vEditDictionary whatever the tag; otherwise none.
    KRService *CreateService(uint32_t tag, std::string name) override;
};

class KRSpellSrv : public KRService {
  public:
    ~KRSpellSrv() override;
    // Checks the subject's recipes when it is a selection (no dialog otherwise). Always 1.
    int32_t Run(void *argument) override;
};

class KREditDictionaryService : public KRService {
  public:
    ~KREditDictionaryService() override;
    // Opens the dictionary editor over the application's main window. Always 1.
    int32_t Run(void *argument) override;
};

// Points c's lexicon directories (and a help file given with a directory) at the directory of the
// application's executable when they are elsewhere, then initialises c. The application directory is
// what the executable's path gives, or the explicit one for tests.
void PrepareSettings(CSpellChecker &c);
void PrepareSettingsFor(CSpellChecker &c, const std::string &executablePath);

#endif
