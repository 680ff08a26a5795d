#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/dmx_types.h"
#include "wire/artnet_codec.h"
#include "network/udp_socket.h"

namespace lumivane {

// One socket that sends ArtDmx to one target, with the sequence counter that belongs to it.
//
// Reading the counter into the header, sending and advancing the counter are one step under
// one lock, so datagrams sent from several threads carry consecutive numbers without gap or
// repeat. close() takes the same lock: a send never reaches a descriptor that close() has
// released and the system may already have handed to another socket.
class ArtDmxOutput {
 public:
  ArtDmxOutput(UdpSocket socket, std::optional<Ipv4Endpoint> target);

  // One 530-byte datagram of the frame cut or zero-filled to 512 channels, on a copy. A failed
  // send, one after close() included, is swallowed and leaves the counter where it was, so
  // the next datagram carries the same number.
  //
  // The universe is 16 bits by type: callers with a wider number convert it with
  // to_universe_id and skip what does not fit, rather than wrap onto someone else's universe.
  void send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data);
  std::error_code close();
  std::uint8_t seq() const;

 private:
  mutable std::mutex mutex_;
  UdpSocket sock_;
  const std::optional<Ipv4Endpoint> target_;  // nothing for an address text that names none
  std::uint8_t seq_ = 0;
};

// Sends ArtDmx to one address and port (unicast). Several threads may send through one sender.
class ArtNetSender {
 public:
  // The address is looked up once, here; one that names no address makes every send fail quietly.
  explicit ArtNetSender(std::string target_ip = "127.0.0.1", std::uint16_t target_port = ARTNET_PORT);

  void send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data) {
    output_.send_dmx(universe, dmx_data);
  }
  // Throws std::system_error when the system reports a failure closing the socket. A second
  // close does nothing.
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
