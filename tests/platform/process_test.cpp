// Workers in child processes: their output comes out in their order whatever order they finish in, no
// worker waits on the parent reading another one first, how each ended is told once, and a worker that
// stops the run stops the rest.

#include "platform/kernel/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/log_file.h"

namespace {

using orta::kernel::RunWorkersInOrder;
using orta::kernel::WorkerEnd;

// Writes all of s to standard output.
void WriteOut(const std::string &s) {
    for (size_t done = 0; done < s.size();) {
        const ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n <= 0) _exit(90);
        done += static_cast<size_t>(n);
    }
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Waits for a file to appear, a few seconds at most.
bool WaitFor(const std::string &path) {
    for (int i = 0; i < 500; ++i) {
        if (Exists(path)) return true;
        const timespec tenth = {0, 10 * 1000 * 1000};
        nanosleep(&tenth, nullptr);
    }
    return false;
}

struct Gathered {
    std::string out;
    std::vector<int> order;  // the workers done was told of
    std::vector<WorkerEnd> ends;
};

Gathered RunAll(int count, const std::function<int(int)> &body, int stopAfter = -1) {
    Gathered g;
    std::string error;
    const bool ran = RunWorkersInOrder(
        count, body, [&](std::string_view bytes) { g.out += bytes; },
        [&](int index, const WorkerEnd &end) {
            g.order.push_back(index);
            g.ends.push_back(end);
            return index != stopAfter;
        },
        &error);
    EXPECT_TRUE(ran) << error;
    return g;
}

// The last worker writes far more than a pipe holds and only then lets the first one write: a parent
// that read the workers one after the other would leave it blocked for ever and the first one waiting.
TEST(Workers, OutputComesInTheWorkersOrderWhateverOrderTheyFinishIn) {
    orta_test::TempDir dir;
    const std::string lastDone = dir.File("last-done");
    const std::string big(1 << 20, 'c');
    const Gathered g = RunAll(3, [&](int index) {
        if (index == 0) {
            if (!WaitFor(lastDone)) return 3;
            WriteOut("a");
        } else if (index == 1) {
            WriteOut(std::string(100000, 'b'));
        } else {
            WriteOut(big);
            FILE *f = fopen(lastDone.c_str(), "w");
            if (f) fclose(f);
        }
        return 0;
    });
    EXPECT_EQ(g.out, "a" + std::string(100000, 'b') + big);
    EXPECT_EQ(g.order, (std::vector<int>{0, 1, 2}));
    for (const WorkerEnd &end : g.ends)
        EXPECT_EQ(end.status, 0);
}

// Each worker's status, signal and standard error are its own; stdio buffers the parent had not yet
// written are written once, by the parent, not again by each child.
TEST(Workers, EachEndIsToldWithItsStatusSignalAndErrors) {
    printf("(the parent's output, still in its buffer) ");  // no line end: kept in the buffer
    const Gathered g = RunAll(4, [](int index) {
        fprintf(stderr, "worker %d\n", index);  // stderr is unbuffered: written before the exit
        printf("out %d\n", index);              // stdout is buffered: flushed before the exit
        if (index == 2) raise(SIGTERM);
        return index == 1 ? 7 : 0;
    });
    EXPECT_EQ(g.out, "out 0\nout 1\nout 3\n");
    ASSERT_EQ(g.ends.size(), 4u);
    const struct {
        int status, signal;
        std::string errors;
    } expected[] = {{0, 0, "worker 0\n"}, {7, 0, "worker 1\n"}, {-1, SIGTERM, "worker 2\n"}, {0, 0, "worker 3\n"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.ends[i].status, expected[i].status);
        EXPECT_EQ(g.ends[i].signal, expected[i].signal);
        EXPECT_EQ(g.ends[i].errors, expected[i].errors);
    }
}

// When done says stop, the later workers are killed even if they would never end, their output is
// dropped, and the run returns.
TEST(Workers, AStopEndsTheLaterWorkers) {
    const Gathered g = RunAll(3, [](int index) {
        WriteOut("w" + std::to_string(index) + "\n");
        if (index > 0)
            for (;;)
                pause();
        return 5;
    }, 0);
    EXPECT_EQ(g.out, "w0\n");
    EXPECT_EQ(g.order, (std::vector<int>{0}));
    EXPECT_EQ(g.ends[0].status, 5);
}

// No worker at all is no work; one worker is run like any other.
TEST(Workers, NoneAndOne) {
    EXPECT_TRUE(RunAll(0, [](int) { return 1; }).order.empty());
    const Gathered one = RunAll(1, [](int) {
        WriteOut("x");
        return 1;
    });
    EXPECT_EQ(one.out, "x");
    EXPECT_EQ(one.order, (std::vector<int>{0}));
}

}  // namespace
