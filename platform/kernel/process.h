// Work shared out to child processes of the program itself: each worker runs a function in a copy of
// this process (fork, no new program), its standard output and standard error taken by pipes, and the
// parent hands on what they write in the order of the workers, so that a program can spread its work
// over the processors and still print exactly as one process doing the parts in turn would.
//
// For state that may be used from one thread at a time only (the engine's tables): a worker has a copy
// of everything the parent had when it started, uses only its copy, and leaves through _exit, so that
// no destructor or exit handler of that copy runs and nothing the parent holds (a lock, a buffer not yet
// written) is touched twice.
#ifndef ORTA_PLATFORM_KERNEL_PROCESS_H
#define ORTA_PLATFORM_KERNEL_PROCESS_H

#include <functional>
#include <string>
#include <string_view>

namespace orta::kernel {

// The processors this process may run on (its affinity mask, which a container or taskset narrows),
// at least 1.
int ProcessorCount();

// How a worker ended.
struct WorkerEnd {
    int status = -1;     // its exit status (0-255), or -1 when it did not exit by itself
    int signal = 0;      // the signal that ended it, when one did
    std::string errors;  // what it wrote to standard error (its first kMaxWorkerErrors bytes)
};

// What is kept of a worker's standard error; the rest is read and dropped.
inline constexpr size_t kMaxWorkerErrors = 64 * 1024;

// Takes the standard output of the workers, in order: all of worker 0's, then all of worker 1's, ...
using WorkerOutput = std::function<void(std::string_view bytes)>;
// Told that worker index has ended, after all its output was handed on, before any of the next one's
// is. Returns whether to go on: false stops the later workers (they are killed, their output dropped).
using WorkerDone = std::function<bool(int index, const WorkerEnd &end)>;

// Runs body(i) for each i below count, every one at once in a child process of its own; body's result
// is the child's exit status (its low 8 bits). Standard output and error are flushed before the
// children start, and each child's are flushed before it exits. The parent reads every child's output
// as it comes, so that no child waits on a full pipe: the current worker's goes to output at once, a
// later worker's is kept in memory until the workers before it are done. A worker whose pipes can no
// longer be waited on is told to done as ended abnormally (status -1, no signal, the reason in its
// errors) and the rest are stopped. Returns false, with the reason in *error, only when a child or a
// pipe could not be made: then nothing was handed to output or done and every child already started
// has been stopped, so that the caller can do the work itself.
bool RunWorkersInOrder(int count, const std::function<int(int index)> &body, const WorkerOutput &output,
                       const WorkerDone &done, std::string *error);

}  // namespace orta::kernel

#endif
