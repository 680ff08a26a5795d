// SPDX-License-Identifier: Apache-2.0
#include "monitor/intake.h"

#include <utility>

namespace lumivane {

std::vector<Intake::PortRoute> Intake::default_routes() {
  std::vector<PortRoute> routes;
  for (const auto& row : PROTOCOL_DECODERS) routes.push_back({row.default_port, row.protocol});
  return routes;
}

Intake::Intake(MonitorState& state, std::vector<PortRoute> routes) : state_(state), routes_(std::move(routes)) {}

void Intake::route(PortRoute route) {
  std::erase_if(routes_, [&route](const PortRoute& known) { return known.port == route.port; });
  routes_.push_back(route);
}

const ProtocolDecoder* Intake::decoder_for(std::uint16_t port) const {
  for (const auto& route : routes_) {
    if (route.port == port) return &protocol_decoder(route.protocol);
  }
  return nullptr;
}

DeviceNews Intake::take(const Datagram& datagram) {
  const ProtocolDecoder* decoder = decoder_for(datagram.destination.port);
  if (decoder == nullptr) {
    return rules({0, DropReason::OtherPort, host_order(datagram.source.address), datagram.received_at});
  }
  return rules(decode_datagram(*decoder, datagram, frames_));
}

DeviceNews Intake::rules(const ReceivedPacket& packet) { return state_.record_packet(packet); }

void Intake::count_not_taken(DropReason reason, std::uint64_t datagrams) {
  if (datagrams > 0) state_.count_drops(reason, datagrams);
}

}  // namespace lumivane
