// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "network/udp_socket.h"

namespace lumivane {

// A listening socket and which of its datagrams count: all of them, or only those that
// arrived on one interface (for a socket bound to the limited broadcast address).
struct ListenSocket {
  UdpSocket socket;
  std::optional<int> only_interface;
};

// Reads datagrams from a set of listening sockets and hands each to a handler, one at a
// time, in order of reading. run() blocks on the calling thread until stop() (from any
// thread) wakes it through an event descriptor, or a socket fails. The sockets are
// closed by run() as it leaves, so no descriptor is released while it may still be read.
class DatagramPump {
 public:
  using Handler = std::function<void(std::span<const std::uint8_t> datagram, Ipv4Address source)>;

  // Largest datagram looked at: an ArtDmx is at most 530 bytes and an E1.31 data packet
  // 638, so only the first bytes of anything longer can matter. Longer ones are cut.
  static constexpr std::size_t BUFFER_SIZE = 2048;
  // Datagrams read by one system call, and from one socket before the others get their turn.
  static constexpr std::size_t READ_BATCH = 32;
  static constexpr std::size_t DRAIN_BATCH = 64;

  explicit DatagramPump(std::vector<ListenSocket> sockets);  // throws std::system_error
  ~DatagramPump();
  DatagramPump(const DatagramPump&) = delete;
  DatagramPump& operator=(const DatagramPump&) = delete;

  void run(const Handler& handler);
  void stop();
  bool running() const { return running_.load(std::memory_order_acquire); }

 private:
  bool drain(ListenSocket& listen, const Handler& handler);

  std::vector<ListenSocket> sockets_;
  std::atomic<bool> running_{true};
  int wake_fd_ = -1;
  ReceiveBatch batch_;
};

}  // namespace lumivane
