// `orta pipe` as a client runs it: a child process on two pipes, fed line by line, its answers read as
// they come, so that a test can look at files while the process still runs, or kill it.
#ifndef ORTA_TESTS_PIPE_PIPE_PROCESS_H
#define ORTA_TESTS_PIPE_PIPE_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orta_test {

class PipeProcess {
  public:
    // Starts the tool with args; extraEnv ("NAME=value") is added to the environment. Its standard error
    // goes to the file errors when one is named, else where the test's goes.
    PipeProcess(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv = {},
                const std::string &errors = "") {
        int in[2], out[2];
        // Not inherited by other children started later, so that closing our end ends this one's input.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            if (!errors.empty()) {
                const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) dup2(fd, 2);
            }
            close(in[1]);
            close(out[0]);
            for (const std::string &e : extraEnv)
                putenv(const_cast<char *>(e.c_str()));
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(ORTA_TOOL_PATH));
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(ORTA_TOOL_PATH, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~PipeProcess() {
        CloseInput();
        if (from_ >= 0) close(from_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    PipeProcess(const PipeProcess &) = delete;
    PipeProcess &operator=(const PipeProcess &) = delete;

    void Send(const std::string &text) {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(to_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // The next line of output without its line end; "<eof>" when the output ended or nothing came
    // within a long grace period (so a hung tool fails the test rather than blocking it).
    std::string ReadLine() {
        for (;;) {
            const size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) return "<eof>";
            char buf[4096];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) return "<eof>";
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    // The answer lines up to (not including) the empty line that ends an answer.
    std::vector<std::string> ReadAnswer() {
        std::vector<std::string> lines;
        for (std::string l = ReadLine(); !l.empty(); l = ReadLine()) {
            lines.push_back(l);
            if (l == "<eof>") break;
        }
        return lines;
    }

    void CloseInput() {
        if (to_ >= 0) close(to_);
        to_ = -1;
    }

    // Closes the input and waits; the exit status, or -1 when the tool did not exit normally.
    int Finish() {
        CloseInput();
        int raw = 0;
        waitpid(pid_, &raw, 0);
        waited_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        waited_ = true;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool waited_ = false;
    std::string pending_;
};

}  // namespace orta_test

#endif
