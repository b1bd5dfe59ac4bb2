// Small helpers the tests share for real files and for showing bytes in failure messages.
#ifndef ORTA_TESTS_SUPPORT_TEST_FILES_H
#define ORTA_TESTS_SUPPORT_TEST_FILES_H

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orta_test {

// A file's bytes, written whole or read whole.
inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether anything has this name, a dangling link included.
inline bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The names in a directory, sorted.
inline std::vector<std::string> Names(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether text holds part anywhere.
inline bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The pieces of text between separators ("\n" for lines, ", " for a list); an empty piece at the end,
// after a last separator or of an empty text, is left out.
inline std::vector<std::string> Split(const std::string &text, const std::string &separator) {
    std::vector<std::string> pieces;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find(separator, begin);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + separator.size();
    }
    return pieces;
}

// Printable form of a text with NUL and high bytes, for failure messages.
inline std::string Show(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// n letters a, b, c ... z, a, b ..., so that the letter at any offset is known.
inline std::string Letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace orta_test

#endif
