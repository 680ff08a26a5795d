// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/dmx_types.h"
#include "network/udp_socket.h"
#include "wire/artdmx_sequence.h"
#include "wire/artnet_codec.h"

namespace lumivane {

// What an Art-Net sender is: one socket that sends ArtDmx to one destination, with the
// sequence counters that belong to it, one per universe. A sender differs only in how it is made (the
// destination and the socket's options) and in what close() does with a failure; the
// program's is BroadcastArtNetSender.
//
// Reading the universe's counter into the header, sending and advancing the counter are one
// step under one lock, so a universe's datagrams sent from several threads carry consecutive
// numbers without gap or repeat. Closing takes the same lock: a send never reaches a descriptor that close() has
// released and the system may already have handed to another socket.
class ArtDmxSender {
 public:
  virtual ~ArtDmxSender() = default;
  ArtDmxSender(const ArtDmxSender&) = delete;
  ArtDmxSender& operator=(const ArtDmxSender&) = delete;

  // One 530-byte datagram of the frame cut or zero-filled to 512 channels, on a copy. A failed
  // send, one after close() included, is swallowed and leaves the universe's counter where
  // it was, so its next datagram carries the same number.
  //
  // The universe is 16 bits by type: callers with a wider number convert it with
  // to_universe_id and skip what does not fit, rather than wrap onto someone else's universe.
  void send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data);
  // A second close does nothing.
  virtual void close() = 0;

  const std::string& target_ip() const { return target_ip_; }
  std::uint16_t target_port() const { return target_port_; }
  // The sequence number the next datagram on `universe` carries (1-255).
  std::uint8_t seq(UniverseId universe) const;

 protected:
  // `target` is the address the text `target_ip` names; with nothing every send fails quietly.
  ArtDmxSender(UdpSocket socket, std::string target_ip, std::optional<Ipv4Address> target,
               std::uint16_t target_port);
  std::error_code close_socket();

 private:
  mutable std::mutex mutex_;
  UdpSocket sock_;
  const std::string target_ip_;
  const std::uint16_t target_port_;
  const std::optional<Ipv4Endpoint> target_;
  ArtDmxSequenceCounters sequences_;
};

}  // namespace lumivane
