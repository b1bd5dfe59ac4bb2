// Workers over fork(2), pipe2(2), poll(2) and waitpid(2).

#include "platform/kernel/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace orta::kernel {

int ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

namespace {

// One worker as the parent sees it.
struct Worker {
    pid_t pid = -1;
    int out = -1, err = -1;  // the parent's ends of the pipes; -1 once read to their end
    std::string pending;     // output kept until the workers before it are done
    WorkerEnd end;
};

void CloseFd(int *fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

WorkerEnd Reap(pid_t pid) {
    WorkerEnd end;
    int raw = 0;
    pid_t got;
    while ((got = waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
    }
    if (got != pid) return end;  // nothing to tell (someone else reaped it): neither exit nor signal
    if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) end.signal = WTERMSIG(raw);
    return end;
}

// Kills and reaps the workers from index first on and closes their pipes.
void Stop(std::vector<Worker> &workers, size_t first) {
    for (size_t i = first; i < workers.size(); ++i)
        if (workers[i].pid > 0) kill(workers[i].pid, SIGKILL);
    for (size_t i = first; i < workers.size(); ++i) {
        CloseFd(&workers[i].out);
        CloseFd(&workers[i].err);
        if (workers[i].pid > 0) Reap(workers[i].pid);
        workers[i].pid = -1;
    }
}

// The child's side: its pipes become its standard output and error, every other worker's pipe end
// it inherited is closed, and it leaves with body's result without unwinding the copy of the parent.
[[noreturn]] void BeChild(std::vector<Worker> &workers, size_t index, int out, int err,
                          const std::function<int(int)> &body) {
    for (size_t i = 0; i < index; ++i) {
        CloseFd(&workers[i].out);
        CloseFd(&workers[i].err);
    }
    if (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    close(out);
    close(err);
    const int status = body(static_cast<int>(index));
    fflush(nullptr);
    _exit(status & 0xFF);
}

// Reads what fd has now: into *to when it is given, else to output. False at its end (or on an error,
// which ends it too: a worker whose pipe fails is judged by how it ends).
bool ReadSome(int fd, std::string *to, size_t keep, const WorkerOutput *output) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    if (output) {
        (*output)(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (to->size() < keep) {
        to->append(buffer, std::min(static_cast<size_t>(n), keep - to->size()));
    }
    return true;
}

}  // namespace

bool RunWorkersInOrder(int count, const std::function<int(int index)> &body, const WorkerOutput &output,
                       const WorkerDone &done, std::string *error) {
    std::vector<Worker> workers(count > 0 ? static_cast<size_t>(count) : 0);
    fflush(nullptr);  // or a child would write the parent's buffered bytes once more
    for (size_t i = 0; i < workers.size(); ++i) {
        int out[2] = {-1, -1}, err[2] = {-1, -1};
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            const int e = errno;
            for (int fd : {out[0], out[1], err[0], err[1]})
                if (fd >= 0) close(fd);
            Stop(workers, 0);
            *error = std::string("cannot make a pipe for a worker: ") + strerror(e);
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) BeChild(workers, i, out[1], err[1], body);
        close(out[1]);
        close(err[1]);
        if (pid < 0) {
            const int e = errno;
            close(out[0]);
            close(err[0]);
            Stop(workers, 0);
            *error = std::string("cannot start a worker process: ") + strerror(e);
            return false;
        }
        workers[i] = Worker{pid, out[0], err[0], {}, {}};
    }

    size_t current = 0;
    while (current < workers.size()) {
        Worker &w = workers[current];
        if (w.out < 0 && w.err < 0) {
            const std::string errors = std::move(w.end.errors);
            w.end = Reap(w.pid);
            w.end.errors = errors;
            w.pid = -1;
            if (!done(static_cast<int>(current), w.end)) {
                Stop(workers, current + 1);
                return true;
            }
            if (++current < workers.size() && !workers[current].pending.empty()) {
                output(workers[current].pending);
                std::string().swap(workers[current].pending);
            }
            continue;
        }
        std::vector<pollfd> fds;
        std::vector<std::pair<size_t, bool>> whose;  // worker, and whether it is its output
        for (size_t i = current; i < workers.size(); ++i) {
            for (const bool isOut : {true, false}) {
                const int fd = isOut ? workers[i].out : workers[i].err;
                if (fd < 0) continue;
                fds.push_back(pollfd{fd, POLLIN, 0});
                whose.emplace_back(i, isOut);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            // Nothing more can be read: the current worker counts as ended abnormally, the rest are
            // stopped.
            WorkerEnd end;
            end.errors = std::string("cannot wait for the workers: ") + strerror(errno) + "\n";
            Stop(workers, current);
            done(static_cast<int>(current), end);
            return true;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
            const auto [i, isOut] = whose[k];
            Worker &x = workers[i];
            const bool more = isOut ? ReadSome(x.out, &x.pending, SIZE_MAX, i == current ? &output : nullptr)
                                    : ReadSome(x.err, &x.end.errors, kMaxWorkerErrors, nullptr);
            if (!more) CloseFd(isOut ? &x.out : &x.err);
        }
    }
    return true;
}

}  // namespace orta::kernel
