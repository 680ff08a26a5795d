// SPDX-License-Identifier: Apache-2.0
// The fast path's wake: one event descriptor, and a wait with the system's nanosecond
// timeout. See wake_signal.h.
#include "network/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace lumivane {

// An eventfd counter holds the signal: raise() adds one, which makes the descriptor readable to
// wait_for() or a caller's poll, and clear() reads the counter back to zero, so one clear() undoes
// however many raises came before it.
WakeSignal::WakeSignal() : read_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), write_fd_(read_fd_) {
  if (read_fd_ < 0) throw std::system_error(errno, std::system_category());
}

WakeSignal::~WakeSignal() { ::close(read_fd_); }

void WakeSignal::raise() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(write_fd_, &one, sizeof one);
}

void WakeSignal::clear() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto read = ::read(read_fd_, &count, sizeof count);
}

void WakeSignal::wait_for(std::chrono::nanoseconds timeout) const {
  pollfd wake{read_fd_, POLLIN, 0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // timespec wants whole seconds and the remainder apart: 1.5 s becomes 1 and 500,000,000 ns.
  const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
  ::ppoll(&wake, 1, &wait, nullptr);
}

}  // namespace lumivane
