// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ip_address.h"
#include "wire/received_packet.h"

namespace lumivane::testing {

// Addresses as the receivers hand them over: numbers in host byte order.
inline std::uint32_t ip_number(const std::string& dotted) { return host_order(*parse_ipv4(dotted)); }
inline std::string ip_text(std::uint32_t number) { return format_ipv4(from_host_order(number)); }

// Channel data as a receiver hands it over, received at `at` on the monitor's clock.
inline ReceivedPacket dmx_packet(Protocol protocol, UniverseId universe, DmxData data, const std::string& source,
                                 double at) {
  data.protocol = protocol;
  return {universe, std::move(data), ip_number(source), at};
}

inline ReceivedPacket artdmx_packet(UniverseId universe, std::vector<std::uint8_t> values,
                                    const std::string& source, double at) {
  DmxData data;
  data.frame = DmxFrame(values);
  return dmx_packet(Protocol::ArtNet, universe, std::move(data), source, at);
}

inline ReceivedPacket reply_packet(PollReplyInfo reply, const std::string& source, double at = 0) {
  return {0, std::move(reply), ip_number(source), at};
}

}  // namespace lumivane::testing
