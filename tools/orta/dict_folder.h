// Where the `orta` tool finds the main dictionaries that the build makes: a folder named on the command
// line, else the one $ORTA_DICTS names, else the dicts folder of the build tree the tool was built in
// (the executable is <build>/tools/orta/orta, the dictionaries <build>/dicts/<language>.lex).
#ifndef ORTA_TOOLS_ORTA_DICT_FOLDER_H
#define ORTA_TOOLS_ORTA_DICT_FOLDER_H

#include <string>

namespace orta::tool {

// The environment variable that points the tools at another dictionary folder.
inline constexpr char kDictsVariable[] = "ORTA_DICTS";

// The dictionary folder: option when it is not empty, else $ORTA_DICTS when set and not empty, else
// the build's folder beside the executable ("" when even that cannot be told).
std::string DictionaryFolder(const std::string &option);

// What a dictionary argument names: a file that exists is taken as it is; otherwise a name without "/"
// is looked for in the folder, as given and with ".lex" appended ("am" finds <folder>/am.lex). Returns
// the argument itself when nothing is found, so that the error names what the user typed.
std::string ResolveDictionary(const std::string &argument, const std::string &folder);

}  // namespace orta::tool

#endif
