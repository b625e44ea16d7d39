#pragma once

#include <functional>
#include <string>

#include <grp.h>
#include <sys/types.h>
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

// Runs `body` in a forked child and returns the text it returned, or a text
// saying how the child failed.
inline std::string text_from_child(const std::function<std::string()>& body)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return "(no pipe)";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        const std::string text = body();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = ::write(pipe_fds[1], text.data() + done, text.size() - done);
            if (wrote <= 0) {
                ::_exit(1);
            }
            done += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "(the child process failed, wait status " + std::to_string(status) + ")";
    }
    return text;
}

constexpr uid_t nobody = 65534;
constexpr gid_t nobody_group = 65534;

// For a forked child: gives up root, when the process has it, to act as the
// user "nobody" with its own group only, for whom permission bits apply.
// False when that failed.
inline bool act_as_ordinary_user()
{
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody_group, nobody_group, nobody_group) == 0 &&
           ::setresuid(nobody, nobody, nobody) == 0;
}

} // namespace vireloup::testing
