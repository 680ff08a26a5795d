#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "network/artnet_sender.h"

namespace lumivane {

// The run's output sender: ArtDmx to the broadcast address that belongs to a chosen local
// interface address, from an ephemeral port on that address. Shared by the generator, the
// blackout and highlight commands and the window; safe to send through from all of them at
// once, and after close() every send fails quietly.
class BroadcastArtNetSender {
 public:
  // Throws std::system_error only when the socket or its options cannot be set up. A bind
  // that fails (an address this machine does not have) is ignored: the socket stays unbound
  // and the system picks the source when sending. The port is moved only by tests.
  explicit BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port = ARTNET_PORT);

  // The destination for an interface address, decided on its text (not its numeric value):
  // loopback stays on the machine, "0.0.0.0" and unknown ranges use the limited broadcast,
  // the 2.x and 10.x Art-Net ranges their /8 broadcast, 192.168.x.y its /24 and 172.x.y.z its /16.
  static std::string _get_broadcast_addr(const std::string& ip);

  void send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data) {
    output_.send_dmx(universe, dmx_data);
  }
  void close();

  const std::string& target_ip() const { return target_ip_; }
  std::uint16_t target_port() const { return target_port_; }
  std::uint8_t seq() const { return output_.seq(); }

 private:
  const std::string target_ip_;
  const std::uint16_t target_port_;
  ArtDmxOutput output_;
};

}  // namespace lumivane
