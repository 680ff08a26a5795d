// SPDX-License-Identifier: Apache-2.0
// The portable path's wake: a pipe whose reading end is readable while raised, and a
// poll() wait, whose timeout counts whole milliseconds (rounded up). See wake_signal.h.
#include "network/wake_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumivane {

namespace {

void set_nonblocking_cloexec(int fd) {
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
    throw std::system_error(errno, std::system_category());
}

}  // namespace

WakeSignal::WakeSignal() {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) throw std::system_error(errno, std::system_category());
  read_fd_ = ends[0];
  write_fd_ = ends[1];
  try {
    set_nonblocking_cloexec(read_fd_);
    set_nonblocking_cloexec(write_fd_);
  } catch (...) {
    ::close(read_fd_);
    ::close(write_fd_);
    throw;
  }
}

WakeSignal::~WakeSignal() {
  ::close(read_fd_);
  ::close(write_fd_);
}

void WakeSignal::raise() {
  // A full pipe is raised already: the byte that did not fit is not needed.
  const char one = 1;
  [[maybe_unused]] const auto written = ::write(write_fd_, &one, 1);
}

void WakeSignal::clear() {
  char bytes[64];
  while (::read(read_fd_, bytes, sizeof bytes) > 0) {
  }
}

void WakeSignal::wait_for(std::chrono::nanoseconds timeout) const {
  pollfd wake{read_fd_, POLLIN, 0};
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout);
  ::poll(&wake, 1, static_cast<int>(milliseconds.count()));
}

}  // namespace lumivane
