// The resource scripts as compiled in (resource_text.cpp is generated from the .rc files), and the
// parser that turns them into templates and strings. The parser is exposed for tests of its errors.
#ifndef ORTA_RESOURCES_RESOURCE_TEXT_H
#define ORTA_RESOURCES_RESOURCE_TEXT_H

#include <map>
#include <string>
#include <string_view>

#include "platform/window/dialog.h"

namespace orta::res {

extern const char *const kDialogScript;
extern const char *const kStringScript;

// Parses a dialog script into templates by id (texts converted to code page 1252). False with a
// message naming the line when the script is malformed; nothing is kept then.
bool ParseDialogScript(std::string_view script, std::map<int, win::DialogTemplate> *out, std::string *error);
// Parses a string table script into texts by id, code page 1252.
bool ParseStringScript(std::string_view script, std::map<int, std::string> *out, std::string *error);

}  // namespace orta::res

#endif
