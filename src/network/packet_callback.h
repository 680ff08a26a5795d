// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "core/dmx_types.h"
#include "wire/artnet_codec.h"

namespace lumivane {

// Which kind of packet a receiver hands over.
enum class PacketTag { ArtNet, sACN, PollReply };

constexpr std::string_view tag_text(PacketTag tag) {
  switch (tag) {
    case PacketTag::ArtNet:
      return "ArtNet";
    case PacketTag::sACN:
      return "sACN";
    case PacketTag::PollReply:
      return "PollReply";
  }
  return {};
}

// Channel data for ArtNet and sACN, a node's answer for PollReply.
using PacketData = std::variant<DmxFrame, PollReplyInfo>;

// How every receiver hands decoded packets to the application, on the receiver's thread:
// (tag, universe or 0 for a poll reply, content, source address as dotted text).
using PacketCallback = std::function<void(PacketTag proto, UniverseId universe_or_type,
                                          const PacketData& data, const std::string& src_ip)>;

}  // namespace lumivane
