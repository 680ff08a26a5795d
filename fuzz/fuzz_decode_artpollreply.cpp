// SPDX-License-Identifier: Apache-2.0
// Any datagram read as an ArtPollReply: the decoder reads nothing outside it, describes no
// more ports than Art-Net 4 allows and the datagram carries, never answers BindIndex 0, and
// every field it returns is the bytes at its offset (or zero where the datagram ends
// before the field does).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "wire/artnet_codec.h"
#include "wire/artnet_poll_reply.h"
#include "wire/utf8.h"

using namespace lumivane;
using fuzz::require;

namespace {

std::uint8_t byte_at(std::span<const std::uint8_t> d, std::size_t at) { return at < d.size() ? d[at] : 0; }
// A two-byte field reads as zero unless both of its bytes arrived.
std::uint16_t le16_or_zero(std::span<const std::uint8_t> d, std::size_t at) {
  return at + 1 < d.size() ? static_cast<std::uint16_t>(d[at] | d[at + 1] << 8) : 0;
}
std::uint16_t be16_or_zero(std::span<const std::uint8_t> d, std::size_t at) {
  return at + 1 < d.size() ? static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]) : 0;
}

bool is_field_text(const std::string& text, std::size_t field_size) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return text.size() <= field_size && text.find('\0') == std::string::npos && utf8_dropping_invalid(bytes) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const PollReplyInfo info = decode_poll_reply_fields(datagram);

  require(info.bind_index >= 1, "BindIndex 0 reads as the root device, 1");
  require(info.bind_index == std::max<std::uint8_t>(byte_at(datagram, POLLREPLY_BIND_INDEX_OFFSET), 1),
          "BindIndex is byte 211");
  require(info.esta == le16_or_zero(datagram, POLLREPLY_ESTA_OFFSET),
          "the ESTA code is bytes 24-25, low byte first, or zero unless both arrived");
  const std::size_t claimed = be16_or_zero(datagram, POLLREPLY_NUM_PORTS_OFFSET);
  const std::size_t carried = size > POLLREPLY_SW_OUT_OFFSET ? std::min<std::size_t>(size - POLLREPLY_SW_OUT_OFFSET, 4) : 0;
  require(info.port_count == std::min({claimed, POLLREPLY_MAX_PORTS, carried}),
          "ports: NumPorts, at most four, at most those carried whole");
  for (std::size_t i = 0; i < POLLREPLY_MAX_PORTS; ++i) {
    const PollReplyPort& port = info.ports[i];
    if (i >= info.port_count) {
      require(port == PollReplyPort{}, "ports not described stay empty");
      continue;
    }
    require(port.type == data[POLLREPLY_PORT_TYPES_OFFSET + i], "PortTypes is bytes 174-177");
    require(port.sw_out == data[POLLREPLY_SW_OUT_OFFSET + i], "SwOut is bytes 190-193");
    require(port_address(info.net_switch, info.sub_switch, port.sw_out) <= 0x7FFF, "Port-Addresses have 15 bits");
  }
  require(is_field_text(info.short_name, POLLREPLY_SHORT_NAME_SIZE), "short name: UTF-8 within its field");
  require(is_field_text(info.long_name, POLLREPLY_LONG_NAME_SIZE), "long name: UTF-8 within its field");
  require(is_field_text(info.node_report, POLLREPLY_NODE_REPORT_SIZE), "node report: UTF-8 within its field");
  return 0;
}
