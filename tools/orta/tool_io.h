// Input, output and messages shared by the subcommands of the `orta` tool: reading a user's text file
// whole, writing results to standard output, and wording failures for stderr.
#ifndef ORTA_TOOLS_ORTA_TOOL_IO_H
#define ORTA_TOOLS_ORTA_TOOL_IO_H

#include <cstddef>
#include <string>
#include <string_view>

namespace orta::tool {

// The largest input the tool reads. A block's length is 32-bit and its capacity must exceed the length
// (an edit may grow it), so the limit stays well below 4 GiB; 64 MiB is far above any recipe file.
inline constexpr size_t kMaxInputBytes = size_t{64} << 20;

// Reads the whole file at path ("-" is standard input) into *contents. On failure returns false with a
// sentence for the user in *error (the file cannot be read, is a directory, or exceeds kMaxInputBytes).
bool ReadInputFile(const std::string &path, std::string *contents, std::string *error);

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
