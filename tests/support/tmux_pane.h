// A real terminal for tests: a tmux server of its own (one per object, so parallel tests never meet)
// with one pane of fixed size running a program, keys sent as a person would type them, and the pane
// read back. Every wait polls with a generous limit; nothing asserts a time.
#ifndef ORTA_TESTS_SUPPORT_TMUX_PANE_H
#define ORTA_TESTS_SUPPORT_TMUX_PANE_H

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace orta_test {

inline constexpr auto kPatience = std::chrono::seconds(30);

inline std::string Quote(const std::string &s) {
    std::string q = "'";
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command and gives what it wrote to standard output.
inline std::string Output(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// One UTF-8 character per column: the pane holds nothing wider than one column.
inline std::vector<std::string> Columns(const std::string &line) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back(line.substr(i, n));
        i += n;
    }
    return cells;
}

// What the pane shows.
struct Screen {
    std::vector<std::vector<std::string>> rows;
    std::string text;

    // The text of row from column col on, `length` columns of it (one by default).
    std::string At(int row, int col, int length = 1) const {
        if (row < 0 || row >= static_cast<int>(rows.size())) return {};
        const auto &cells = rows[static_cast<std::size_t>(row)];
        std::string out;
        for (int c = col; c < col + length && c < static_cast<int>(cells.size()); ++c)
            out += cells[static_cast<std::size_t>(c)];
        return out;
    }
    bool Has(const std::string &s) const { return text.find(s) != std::string::npos; }
    // The row and column where s begins, or -1, -1.
    std::pair<int, int> Find(const std::string &s) const {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string line = At(static_cast<int>(r), 0, static_cast<int>(rows[r].size()));
            const std::size_t at = line.find(s);
            if (at != std::string::npos) {
                return {static_cast<int>(r), static_cast<int>(Columns(line.substr(0, at)).size())};
            }
        }
        return {-1, -1};
    }
};

// A tmux server of its own with one pane of fixed size.
class Pane {
  public:
    Pane() {
        static std::atomic<int> counter{0};
        socket_ = "orta-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    }
    ~Pane() { Tmux("kill-server"); }
    Pane(const Pane &) = delete;
    Pane &operator=(const Pane &) = delete;

    std::string Tmux(const std::string &args) const {
        return Output("tmux -u -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
    }

    // Runs command (a shell command line) in a pane of cols × rows, in a UTF-8 locale on a terminal
    // type every ncurses build knows.
    void Start(const std::string &command, int cols = 100, int rows = 32) const {
        Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
             Quote("env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen " + command));
    }

    Screen Capture() const {
        Screen screen;
        screen.text = Tmux("capture-pane -p");
        std::istringstream in(screen.text);
        for (std::string line; std::getline(in, line);)
            screen.rows.push_back(Columns(line));
        return screen;
    }

    // The pane with its attributes as escape sequences (reverse video is "\x1b[7m").
    std::string CaptureWithAttributes() const { return Tmux("capture-pane -p -e"); }

    // The terminal cursor: the front end puts it on the control with the focus.
    std::pair<int, int> Cursor() const {
        std::istringstream in(Tmux("display-message -p '#{cursor_y} #{cursor_x}'"));
        std::pair<int, int> at{-1, -1};
        in >> at.first >> at.second;
        return at;
    }

    // Key names as tmux knows them (Tab, BTab, Enter, Escape, Space, Down, ...).
    void Keys(const std::string &keys) const { Tmux("send-keys " + keys); }
    void Type(const std::string &text) const { Tmux("send-keys -l " + Quote(text)); }
    // A click of the left button at a cell, as the terminal reports it (press, then release).
    void Click(std::pair<int, int> at) const {
        char hex[64];
        const int x = 33 + at.second;
        const int y = 33 + at.first;
        snprintf(hex, sizeof hex, "1b 5b 4d 20 %x %x 1b 5b 4d 23 %x %x", x, y, x, y);
        Tmux(std::string("send-keys -H ") + hex);
    }
    void Resize(int cols, int rows) const {
        Tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    }

    // Polls the pane until it shows what the test waits for; false after a generous wait.
    bool WaitFor(const std::function<bool(const Screen &)> &ready) const {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (ready(Capture())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForText(const std::string &s) const {
        return WaitFor([&](const Screen &screen) { return screen.Has(s); });
    }
    bool WaitForCursor(std::pair<int, int> at) const {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (Cursor() == at) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    std::string socket_;
};

// A program run in a pane of its own, its standard error kept in a file and its exit status written to
// another when it ends; and a click on whatever button label the pane shows.
class ProgramPane : public Pane {
  public:
    // errors and status are files of the test's; command is a shell command line.
    ProgramPane(std::string errors, std::string status)
        : errors_(std::move(errors)), status_(std::move(status)) {}
    void Run(const std::string &command, int cols = 100, int rows = 32) const {
        Start("sh -c " + Quote(command + " 2>" + Quote(errors_) + "; echo $? >" + Quote(status_)), cols,
              rows);
    }
    // The exit status line ("0\n"), once the program has ended; empty after a generous wait.
    std::string ExitStatus() const {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end && ReadBytes(status_).find('\n') == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ReadBytes(status_);
    }
    std::string Errors() const { return ReadBytes(errors_); }
    // Clicks the first place where the pane shows label; false when it shows it nowhere.
    bool ClickOn(const std::string &label) const {
        const auto at = Capture().Find(label);
        if (at.first < 0) return false;
        Click(at);
        return true;
    }

  private:
    std::string errors_, status_;
};

// Polls until ready() holds; false after the same generous wait as the pane's.
inline bool WaitUntil(const std::function<bool()> &ready) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// Whether tmux can be run here.
inline bool HaveTmux() {
    return system("command -v tmux >/dev/null 2>&1") == 0;
}

}  // namespace orta_test

#endif
