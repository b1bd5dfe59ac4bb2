// Where the `orta` tool finds the main dictionaries that the build makes: a folder named on the command
// line, else the one $ORTA_DICTS names, else the dicts folder of the build tree the tool was built in
// (the executable is <build>/tools/orta/orta, the dictionaries <build>/dicts/<language>.lex); and the
// opening of a dictionary named on the command line, with a message that says where it was looked for.
#ifndef ORTA_TOOLS_ORTA_DICT_FOLDER_H
#define ORTA_TOOLS_ORTA_DICT_FOLDER_H

#include <cstdint>
#include <string>
#include <vector>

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

// The dictionary that the first of names naming one names, each resolved as above in the folder that
// option (--dicts) chooses, in *path. When every name is a bare name found nowhere, false with *error
// naming the places searched. Anything else that is there, or a path, is given back for opening, so
// that its failure tells the system's reason.
bool FindDictionary(const std::vector<std::string> &names, const std::string &option, std::string *path,
                    std::string *error);

// FindDictionary, then ORTA_OpenLex in the session: the lexicon id, or a negative result code with
// *error naming the file and the reason ("cannot open the dictionary '/x/am.lex': Permission denied").
int16_t OpenDictionary(int16_t sid, const std::vector<std::string> &names, const std::string &option,
                       std::string *error);

}  // namespace orta::tool

#endif
