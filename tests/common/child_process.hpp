#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace vireloup::testing {

// Runs `body` in a forked child and returns its exit status, or -1 when the
// child did not exit normally. Lets a test change process-wide limits or drop
// privileges without touching the test runner.
inline int run_in_child(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace vireloup::testing
