// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "network/datagram_pump.h"

namespace lumivane {

// The life of one receiver's thread: started on a set of listening sockets, stopped from
// any thread without waiting, and joined when the receiver goes. The receive thread is
// woken at once by stop(), so the join at destruction waits at most for the one datagram
// that was being handled.
class ReceiverThread {
 public:
  ReceiverThread() = default;
  ~ReceiverThread();
  ReceiverThread(const ReceiverThread&) = delete;
  ReceiverThread& operator=(const ReceiverThread&) = delete;

  // Runs a pump over `sockets` into `sink` on a new thread, which holds the sink and first
  // calls `announce` (the listening lines); a datagram the sink fails on is said to
  // `packet_errors`. A thread left over from an earlier, stopped run is joined first.
  // Throws std::system_error on failure.
  void launch(std::vector<ListenSocket> sockets, std::shared_ptr<DatagramSink> sink, std::function<void()> announce,
              SecondsClock clock = steady_seconds, DiagnosticSink packet_errors = print_diagnostic);
  void stop();
  // Runs `task` on the receive thread (DatagramPump::post); nothing when never launched.
  void post(DatagramPump::SocketTask task);
  // DatagramPump::set_tap; nothing when never launched.
  void set_tap(DatagramTap tap);
  bool running() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<DatagramPump> pump_;
  std::thread thread_;
};

}  // namespace lumivane
