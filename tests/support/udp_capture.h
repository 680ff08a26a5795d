// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "network/udp_socket.h"
#include "support/network_isolation.h"

namespace lumivane::testing {

using namespace std::chrono_literals;

struct Captured {
  std::vector<std::uint8_t> bytes;
  Ipv4Endpoint source;
};

// A real UDP listener on loopback that tests read what the program sent from.
class UdpCapture {
 public:
  explicit UdpCapture(std::uint16_t port = 0, const char* address = "127.0.0.1", bool reuse = false);

  std::uint16_t port() const { return port_; }
  // The next datagram, or nothing when none arrives within `timeout`.
  std::optional<Captured> next(std::chrono::milliseconds timeout = 2000ms);
  // Every datagram that arrives until `quiet` passes without one (or 5 s have passed, so
  // that a sender that never pauses cannot hold a test forever).
  std::vector<Captured> drain(std::chrono::milliseconds quiet = 200ms);

 private:
  UdpSocket socket_;
  std::uint16_t port_ = 0;
};

// Ports that nobody listened on a moment ago, all different, for receivers that must be
// bound to a port the test knows before they start.
std::vector<std::uint16_t> free_udp_ports(std::size_t count);

// Sends one datagram from a fresh socket to 127.0.0.1:port.
void send_to_loopback(std::uint16_t port, const std::vector<std::uint8_t>& datagram);

}  // namespace lumivane::testing

// Tests that could put a broadcast on a real network run only where none is reachable.
#define SKIP_UNLESS_ISOLATED()                                                           \
  do {                                                                                   \
    if (!::lumivane::testing::network_is_isolated())                                     \
      GTEST_SKIP() << "not in an isolated network namespace: this test would broadcast"; \
  } while (0)
