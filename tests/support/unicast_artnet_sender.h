// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "network/artnet_sender.h"
#include "network/udp_socket.h"

namespace lumivane::testing {

// Sends ArtDmx to one address and port (unicast), so that the tests can read the sender's
// numbering and locking on a loopback port of their own. Several threads may send through it.
class UnicastArtNetSender final : public ArtDmxSender {
 public:
  // The address is looked up once, here; one that names no address makes every send fail quietly.
  explicit UnicastArtNetSender(std::string target_ip = "127.0.0.1", std::uint16_t target_port = ARTNET_PORT)
      : ArtDmxSender(UdpSocket{}, target_ip, resolve_ipv4(target_ip), target_port) {}

  // Throws std::system_error when the system reports a failure closing the socket.
  void close() override {
    if (const std::error_code error = close_socket()) throw std::system_error(error);
  }
};

}  // namespace lumivane::testing
