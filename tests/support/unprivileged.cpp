/*
 * Runs a callback with root's privileges dropped: as root it forks a child that clears its
 * supplementary groups, then its group and user, runs the body and writes the text report into a
 * pipe. The parent reads that report to the end, then reaps the child. A lone byte 1 from the
 * child means the drop failed.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::test {

std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(out[0]);
        std::string report;
        // A user id still 0 after setuid means the drop did not take.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0)
            report = "\x01";
        else {
            ::alarm(60);  // a hang fails the test rather than holding it
            report = body();
        }
        const ssize_t ignored = ::write(out[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buffer[256];
    // End of file comes only once the child exits, because the parent closed its own write end
    // first.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report == "\x01") return std::nullopt;
    if (!WIFEXITED(status)) return "the child died";
    return report;
}

}  // namespace morvane::test
