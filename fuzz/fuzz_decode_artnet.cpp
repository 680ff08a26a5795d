// SPDX-License-Identifier: Apache-2.0
// Any datagram on the Art-Net port: the decoder reads nothing outside it, and what it
// answers is exactly what the ArtDmx, ArtPoll and ArtPollReply layouts say the bytes mean.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz_check.h"
#include "wire/artnet_codec.h"
#include "wire/utf8.h"

using namespace lumivane;
using fuzz::require;

namespace {

std::uint16_t le16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}
std::uint16_t be16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
}

bool is_name_text(const std::string& text, std::size_t field_size) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return text.size() <= field_size && text.find('\0') == std::string::npos &&
         utf8_dropping_invalid(bytes) == text;  // well-formed already: nothing to drop
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const ArtNetPacket packet = decode_artnet(datagram);

  const bool has_id = size >= ARTNET_HEADER_SIZE && std::equal(ARTNET_ID.begin(), ARTNET_ID.end(), data);
  const std::uint16_t opcode = has_id ? le16(datagram, ARTNET_OPCODE_OFFSET) : 0;
  const bool dmx = has_id && opcode == OP_DMX && size >= ARTDMX_DATA_OFFSET;
  const bool reply = has_id && opcode == OP_POLL_REPLY && size >= POLLREPLY_MIN_SIZE;

  if (const auto* view = std::get_if<ArtDmxView>(&packet)) {
    require(dmx, "ArtDmx only from the ID, OpDmx and 18 bytes");
    require(view->universe == le16(datagram, ARTDMX_UNIVERSE_OFFSET),
            "universe is bytes 14-15, LE, all 16 bits");
    require(view->channels.empty() || view->channels.data() == data + ARTDMX_DATA_OFFSET,
            "channels are the datagram's own bytes from byte 18 on");
    const std::size_t expected =
        std::min<std::size_t>(be16(datagram, ARTDMX_LENGTH_OFFSET), size - ARTDMX_DATA_OFFSET);
    require(view->channels.size() == expected, "Length, BE, cut at the end of the datagram");
  } else if (const auto* info = std::get_if<PollReplyInfo>(&packet)) {
    require(reply, "ArtPollReply only from the ID, OpPollReply and 107 bytes");
    require(info->oem == format_oem(be16(datagram, POLLREPLY_OEM_OFFSET)), "OEM is bytes 20-21, BE");
    require(info->oem.size() == 6 && info->oem.starts_with("0x"), "OEM text is 0x and four digits");
    require(is_name_text(info->short_name, POLLREPLY_SHORT_NAME_SIZE),
            "short name: UTF-8 without zero bytes");
    require(is_name_text(info->long_name, POLLREPLY_LONG_NAME_SIZE), "long name: UTF-8 without zero bytes");
  } else if (const auto* poll = std::get_if<ArtPollInfo>(&packet)) {
    require(has_id && opcode == OP_POLL && size >= ARTPOLL_SIZE, "ArtPoll only from the ID, OpPoll and 14 bytes");
    require(poll->flags == datagram[ARTPOLL_TALKTOME_OFFSET] &&
                poll->diag_priority == datagram[ARTPOLL_PRIORITY_OFFSET],
            "TalkToMe is byte 12, DiagPriority byte 13");
  } else {
    require(!dmx && !reply && !(has_id && opcode == OP_POLL && size >= ARTPOLL_SIZE),
            "a well-formed ArtDmx, ArtPoll or ArtPollReply was dropped");
  }
  return 0;
}
