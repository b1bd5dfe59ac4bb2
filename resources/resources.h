// The library's own resources: the dialog templates and the string table, kept as readable text in
// resources/dialogs.rc and resources/strings.rc (UTF-8) and compiled into the library that links this
// module. Each is found by its id; texts come back in code page 1252.
#ifndef ORTA_RESOURCES_RESOURCES_H
#define ORTA_RESOURCES_RESOURCES_H

#include <string>

#include "platform/window/dialog.h"

namespace orta::res {

// Dialog templates.
constexpr int kCheckDialog = 16000;       // check spelling and check selections
constexpr int kDictionaryDialog = 16001;  // the dictionary editor
constexpr int kOptionsDialog = 16002;     // the options

// Context help identifiers the dialogs give their windows.
constexpr unsigned kOptionsHelpId = 1410;
constexpr unsigned kCheckHelpId = 1420;

// The string table's recipe field labels: kFirstFieldLabel + field index, up to kLastFieldLabel.
constexpr int kFirstFieldLabel = 16054;
constexpr int kLastFieldLabel = 16068;

// Copies the template with id into *out (rectangles in dialog units: left, top, right, bottom; texts in
// code page 1252). False, with *out untouched, when the resources hold no such template.
bool LoadDialogTemplate(int id, win::DialogTemplate *out);

// The string table entry with id in code page 1252; false, with *out untouched, when there is none.
bool LoadResourceString(int id, std::string *out);
// The same, or an empty text when there is none.
std::string ResourceString(int id);

}  // namespace orta::res

#endif
