// A real diagnostic log file for a test: points both log writers at a fresh file in a temporary
// directory and reads its lines back, so tests assert what a support engineer would see on disk.
#ifndef ORTA_TESTS_SUPPORT_LOG_FILE_H
#define ORTA_TESTS_SUPPORT_LOG_FILE_H

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "support/test_files.h"

namespace orta_test {

// A directory that is removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir() {
        const char *base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orta-test-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::string cmd = "rm -rf '" + path_ + "'";
            if (system(cmd.c_str()) != 0) {
            }
        }
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Starts both writers on dir/orta.log. Lines() gives the messages without their "HH:MM:SS " stamps.
class LogFile {
  public:
    LogFile() : path_(dir_.File("orta.log")) {
        SetDebugFile(path_.c_str());
        SetDebugFileU(path_.c_str());
        Clear();
    }
    ~LogFile() {
        SetDebugFile("");
        SetDebugFileU("");
    }
    const std::string &path() const { return path_; }

    // Forgets what is logged so far (the start lines of SetDebugFile, say).
    void Clear() { unlink(path_.c_str()); }

    // The whole file as written.
    std::string Raw() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Each line without its time stamp; a line too short to hold one is kept as it is.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string raw = Raw(), line;
        for (char c : raw) {
            if (c == '\n') {
                lines.push_back(line.size() >= 9 ? line.substr(9) : line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }

  private:
    TempDir dir_;
    std::string path_;
};

}  // namespace orta_test

#endif
