// The open-file and save-file dialogs behind one interface, with a headless implementation that
// records each request and gives the answers a test queued. The filter list is the platform's: pairs
// of (description, pattern) texts, each ended by a 0 byte, the list ended by an empty text.
#ifndef ORTA_PLATFORM_WINDOW_FILE_DIALOG_H
#define ORTA_PLATFORM_WINDOW_FILE_DIALOG_H

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace orta::win {

enum class FileDialogKind { kOpen, kSave };

// Flag bits a caller passes; the layer keeps them and the headless implementation records them.
enum : std::uint32_t {
    OFN_OVERWRITEPROMPT = 0x0002,
    OFN_HIDEREADONLY = 0x0004,
    OFN_NOCHANGEDIR = 0x0008,
    OFN_PATHMUSTEXIST = 0x0800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kOpen;
    HWND owner = kNoWindow;
    std::string title;
    std::string filter;  // the platform's filter list, 0 bytes included
    int filterIndex = 1;
    std::string fileName;  // the initial name
    std::string initialDirectory;
    std::uint32_t flags = 0;
    std::string defaultExtension;
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Runs the dialog; the chosen path, or none when the user cancelled.
    virtual std::optional<std::string> Run(const FileDialogRequest &request) = 0;
};

// Splits the platform's filter list into its texts (description, pattern, ...).
std::vector<std::string> SplitFilterList(const std::string &filter);

class HeadlessFileDialogs : public FileDialogs {
  public:
    std::optional<std::string> Run(const FileDialogRequest &request) override;
    // The answers of the next dialogs, in order: a path, or none for cancel. A dialog with no answer
    // queued is cancelled.
    void QueueAnswer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
    const std::vector<FileDialogRequest> &requests() const { return requests_; }
    void Clear();

  private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileDialogRequest> requests_;
};

// The implementation in use: the one installed, or the process's headless one.
FileDialogs &CurrentFileDialogs();
void InstallFileDialogs(FileDialogs *dialogs);
HeadlessFileDialogs &HeadlessFiles();

}  // namespace orta::win

#endif
