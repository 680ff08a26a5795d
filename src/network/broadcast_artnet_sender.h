// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "network/artnet_sender.h"

namespace lumivane {

// The run's output sender: ArtDmx to the broadcast address that belongs to a chosen local
// interface address, from the Art-Net listener's own socket (port 6454) when the run
// listens for Art-Net on that address, else from an ephemeral port on it. Shared by the generator, the
// blackout and highlight commands and the window; safe to send through from all of them at
// once, and after close() every send fails quietly.
class BroadcastArtNetSender final : public ArtDmxSender {
 public:
  // Throws std::system_error only when the socket or its options cannot be set up. A bind
  // that fails (an address this machine does not have) leaves the socket unbound, and the
  // system picks the source when sending; bind_error() says why. The port is moved only by tests.
  explicit BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port = ARTNET_PORT);
  // Sends from `listener`, a descriptor of the socket that listens on the Art-Net port of
  // `ip` (broadcast enabled): Art-Net 4 nodes expect ArtDmx from port 6454, and a second
  // socket bound to that port would take unicast away from the listener.
  BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port, UdpSocket listener);

  // The destination for an interface address, decided on its text (not its numeric value):
  // loopback stays on the machine, "0.0.0.0" and unknown ranges use the limited broadcast,
  // the 2.x and 10.x Art-Net ranges their /8 broadcast, 192.168.x.y its /24 and 172.x.y.z its /16.
  static std::string _get_broadcast_addr(const std::string& ip);

  // Swallows the system's complaint: STOP and the tools close this sender on their way out
  // and could do nothing with it.
  void close() override;

  // Why the socket was left unbound; no error when it is bound or "0.0.0.0" asked for none.
  std::error_code bind_error() const { return bind_error_; }

 private:
  struct OpenedSocket {
    UdpSocket socket;
    std::error_code bind_error;
  };
  static OpenedSocket open_socket(const std::string& ip);
  BroadcastArtNetSender(OpenedSocket opened, std::string target_ip, std::uint16_t target_port);

  const std::error_code bind_error_;
};

}  // namespace lumivane
