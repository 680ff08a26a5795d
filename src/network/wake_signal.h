// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>

namespace lumivane {

// A descriptor a receive thread waits on beside its sockets, so that another thread can
// wake it: part of the socket layer's seam (udp_socket.h), an event descriptor on the
// fast path (wake_signal_linux.cpp) and a pipe on the portable one.
class WakeSignal {
 public:
  WakeSignal();  // throws std::system_error
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Any thread: the descriptor becomes readable until clear().
  void raise();
  // The waiting thread, once woken: readable no more until the next raise().
  void clear();
  // Waits until raised or `timeout` has passed, whichever is first; leaves it raised.
  void wait_for(std::chrono::nanoseconds timeout) const;
  // For poll(): readable while raised.
  int native_handle() const { return read_fd_; }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;  // the same descriptor as read_fd_ where one serves both
};

}  // namespace lumivane
