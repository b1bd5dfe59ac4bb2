// Input, output and messages shared by the subcommands of the `orta` tool: reading a user's text file
// whole in its encoding, writing results to standard output, and wording failures for stderr.
#ifndef ORTA_TOOLS_ORTA_TOOL_IO_H
#define ORTA_TOOLS_ORTA_TOOL_IO_H

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/cp1252.h"

namespace orta::tool {

// The largest input the tool reads. A block's length is 32-bit and its capacity must exceed the length
// (an edit may grow it), so the limit stays well below 4 GiB; 64 MiB is far above any recipe file.
inline constexpr size_t kMaxInputBytes = size_t{64} << 20;

// Reads the whole input at path ("-" is standard input) into *contents: a regular file, or a pipe or a
// FIFO read to its end. On failure returns false with a sentence for the user in *error that names the
// input and the reason (it is missing or unreadable, is a directory or a device, exceeds
// kMaxInputBytes).
bool ReadInputFile(const std::string &path, std::string *contents, std::string *error);

// Reads a text as ReadInputFile does into *raw, as it is. Text said to be UTF-8 that is not is refused,
// with the offset of its first bad byte, rather than taken in pieces that could never be written back
// as what the file was.
bool ReadCheckedInput(const std::string &path, text::Encoding encoding, std::string *raw, std::string *error);

// Reads a text as ReadCheckedInput does and converts it from its encoding to code page 1252.
bool ReadInputText(const std::string &path, text::Encoding encoding, text::Cp1252Text *text,
                   std::string *error);

// The encoding --encoding names: utf8 (utf-8), latin1 (latin-1, iso-8859-1, iso8859-1) or cp1252
// (windows-1252), in any case. False for any other name.
bool ParseEncoding(std::string_view name, text::Encoding *encoding);
// How an encoding is called in messages ("UTF-8", "Latin-1", "code page 1252").
const char *EncodingName(text::Encoding encoding);

// How an input is named in messages: standard input for "-", else the path in quotes.
std::string DescribeInput(const std::string &path);

// The system's reason for the file layer's last failure on path ("Permission denied"), for a message
// that names the file itself: the end of LastFileError() when it names path, else all of it, else
// fallback when the layer gave no reason.
std::string FileReason(const std::string &path, const std::string &fallback);

// Text for a message: UTF-8 as it is, every byte of a control character or of invalid UTF-8 as \xNN.
std::string Printable(std::string_view text);

// "ORTA_ERR_NO_MEMORY (-12)": the name of an engine result code and its value.
std::string ResultCodeText(int code);

// Writes "orta: <message>\n" to stderr.
void PrintError(std::string_view message);

// Standard output with a buffer of its own; Close() reports whether everything was written.
class Output {
  public:
    Output() { buffer_.reserve(kFlushAt); }
    ~Output() { Flush(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void Write(std::string_view s) {
        buffer_ += s;
        if (buffer_.size() >= kFlushAt) Flush();
    }
    // Flushes what is left; false (and a message on stderr) when standard output could not take it.
    bool Close();

  private:
    static constexpr size_t kFlushAt = 64 * 1024;
    void Flush();
    std::string buffer_;
    int error_ = 0;  // errno of the write that failed, 0 while every write succeeded
};

}  // namespace orta::tool

#endif
