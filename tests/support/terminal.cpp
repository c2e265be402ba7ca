/*
 * Collects a pseudo-terminal's output in short polls, so that the deadline is looked at again even
 * while nothing arrives.
 */
#include "support/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace fitest {
namespace {

constexpr auto kHangGuard = std::chrono::seconds(60);
constexpr int kPollMilliseconds = 20;

}  // namespace

std::string ReadTerminalUntil(int master, const std::string &want) {
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < deadline && (want.empty() || seen.find(want) == std::string::npos)) {
        pollfd p{master, POLLIN, 0};
        // With want empty the poll does not wait, and the first one without data ends the loop;
        // otherwise a timeout leads to another try.
        if (::poll(&p, 1, want.empty() ? 0 : kPollMilliseconds) != 1) {
            if (want.empty()) break;
            continue;
        }
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
    }
    return seen;
}

}  // namespace fitest
