// SPDX-License-Identifier: Apache-2.0
#include "platform/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace lumivane {
namespace {

constexpr int ENDING[] = {SIGTERM, SIGHUP, SIGINT};

std::atomic<int> write_end{-1};
std::atomic<std::int64_t> last_signal_ns{0};  // monotonic; 0 before the first
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_ending_signal(int signal) {
  const int saved_errno = errno;
  const std::int64_t now = monotonic_ns();
  const std::int64_t before = last_signal_ns.exchange(now);
  if (before != 0 && now - before < std::int64_t{EndingSignals::SECOND_SIGNAL_SECONDS} * 1'000'000'000) {
    // At once, and as killed by this signal, as a shell and a service manager expect: the
    // default action is taken when the handler returns and the signal is unblocked.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved_errno;
    return;
  }
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a signal to be read; this one changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(write_end.load(), &byte, 1);
  errno = saved_errno;
}

}  // namespace

std::optional<int> EndingSignals::install(std::string* why) {
  static int read_end = -1;
  if (read_end >= 0) return read_end;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (why) *why = std::strerror(errno);
    return std::nullopt;
  }
  read_end = ends[0];
  write_end.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  // Restarted, so that the threads' blocking calls do not fail with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : ENDING) ::sigaction(signal, &action, nullptr);
  return read_end;
}

std::vector<int> EndingSignals::take(int descriptor) {
  std::vector<int> signals;
  unsigned char bytes[16];
  for (ssize_t got; (got = ::read(descriptor, bytes, sizeof bytes)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) signals.push_back(bytes[i]);
  }
  return signals;
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace lumivane
