// The headless file dialogs, which record each request and give the queued answers, the reading of
// the platform's filter list, and the one pointer that says which implementation is in use.

#include "platform/window/file_dialog.h"

namespace orta::win {

namespace {

FileDialogs *g_installed = nullptr;

}  // namespace

std::vector<std::string> SplitFilterList(const std::string &filter) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t end = filter.find('\0', start);
        if (end == start) break;  // the empty text that ends the list
        texts.push_back(filter.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return texts;
}

std::optional<std::string> HeadlessFileDialogs::Run(const FileDialogRequest &request) {
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void HeadlessFileDialogs::Clear() {
    answers_.clear();
    requests_.clear();
}

FileDialogs &CurrentFileDialogs() {
    return g_installed ? *g_installed : HeadlessFiles();
}

void InstallFileDialogs(FileDialogs *dialogs) {
    g_installed = dialogs;
}

HeadlessFileDialogs &HeadlessFiles() {
    static HeadlessFileDialogs headless;
    return headless;
}

}  // namespace orta::win
