// Whole-file input with a size limit, buffered standard output and the wording of failures for the
// `orta` tool. POSIX file calls, so that a directory or an oversized file is told apart from a read error.
#include "tools/orta/tool_io.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "engine/orta.h"

namespace orta::tool {
namespace {

constexpr size_t kReadChunk = 1 << 16;

std::string DescribeInput(const std::string &path) {
    return path == "-" ? "standard input" : "'" + path + "'";
}

std::string TooLarge(const std::string &path) {
    return "cannot read " + DescribeInput(path) + ": it is larger than 64 MiB, the most orta reads";
}

std::string ReadFailed(const std::string &path, int err) {
    return "cannot read " + DescribeInput(path) + ": " + strerror(err);
}

}  // namespace

bool ReadInputFile(const std::string &path, std::string *contents, std::string *error) {
    const bool from_stdin = path == "-";
    const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = ReadFailed(path, errno);
        return false;
    }
    struct Closer {
        int fd;
        bool close_it;
        ~Closer() {
            if (close_it) close(fd);
        }
    } closer{fd, !from_stdin};

    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = ReadFailed(path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "cannot read " + DescribeInput(path) + ": it is a directory";
        return false;
    }
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kMaxInputBytes) {
        *error = TooLarge(path);
        return false;
    }

    // Pipes and growing files have no trustworthy size: read until the end, but never past the limit.
    std::string data;
    for (;;) {
        const size_t have = data.size();
        data.resize(have + kReadChunk);
        const ssize_t n = read(fd, data.data() + have, kReadChunk);
        if (n < 0) {
            if (errno == EINTR) {
                data.resize(have);
                continue;
            }
            *error = ReadFailed(path, errno);
            return false;
        }
        data.resize(have + static_cast<size_t>(n));
        if (n == 0) break;
        if (data.size() > kMaxInputBytes) {
            *error = TooLarge(path);
            return false;
        }
    }
    *contents = std::move(data);
    return true;
}

std::string ResultCodeText(int code) {
    return std::string(ORTA_ResultName(code)) + " (" + std::to_string(code) + ")";
}

void PrintError(std::string_view message) {
    std::string line = "orta: ";
    line += message;
    line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
}

void Output::Flush() {
    size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
        const ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    buffer_.clear();
}

bool Output::Close() {
    Flush();
    if (error_ != 0) PrintError(std::string("cannot write to standard output: ") + strerror(error_));
    return error_ == 0;
}

}  // namespace orta::tool
