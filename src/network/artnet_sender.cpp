// SPDX-License-Identifier: Apache-2.0
#include "network/artnet_sender.h"

namespace lumivane {

ArtDmxSender::ArtDmxSender(UdpSocket socket, std::string target_ip, std::optional<Ipv4Address> target,
                           std::uint16_t target_port)
    : sock_(std::move(socket)),
      target_ip_(std::move(target_ip)),
      target_port_(target_port),
      target_(target ? std::optional<Ipv4Endpoint>(Ipv4Endpoint{*target, target_port}) : std::nullopt) {}

void ArtDmxSender::send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data) {
  const std::lock_guard lock(mutex_);
  if (!target_) return;
  const auto datagram = encode_artdmx(sequences_.current(universe), universe, dmx_data);
  if (!sock_.send_to(datagram, *target_)) sequences_.advance(universe);
}

std::error_code ArtDmxSender::close_socket() {
  const std::lock_guard lock(mutex_);
  return sock_.close();
}

std::uint8_t ArtDmxSender::seq(UniverseId universe) const {
  const std::lock_guard lock(mutex_);
  return sequences_.current(universe);
}

}  // namespace lumivane
