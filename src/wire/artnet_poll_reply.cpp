// SPDX-License-Identifier: Apache-2.0
#include "wire/artnet_poll_reply.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "wire/artnet_codec.h"

namespace lumivane {

namespace {

std::string text_field(const ByteReader& reader, std::size_t offset, std::size_t size) {
  return name_field_text(reader.bytes_up_to(offset, size));
}

// Ports whose five per-port bytes (PortTypes to SwOut) all lie inside the datagram.
std::size_t ports_carried(const ByteReader& reader) {
  std::size_t carried = 0;
  while (carried < POLLREPLY_MAX_PORTS && reader.has(POLLREPLY_SW_OUT_OFFSET + carried, 1)) ++carried;
  return carried;
}

}  // namespace

PollReplyInfo decode_poll_reply_fields(std::span<const std::uint8_t> datagram) {
  const ByteReader reader(datagram);
  PollReplyInfo info;
  info.short_name = text_field(reader, POLLREPLY_SHORT_NAME_OFFSET, POLLREPLY_SHORT_NAME_SIZE);
  info.long_name = text_field(reader, POLLREPLY_LONG_NAME_OFFSET, POLLREPLY_LONG_NAME_SIZE);
  info.node_report = text_field(reader, POLLREPLY_NODE_REPORT_OFFSET, POLLREPLY_NODE_REPORT_SIZE);
  info.oem = format_oem(reader.u16_be(POLLREPLY_OEM_OFFSET).value_or(0));
  info.ip = reader.u32_be(POLLREPLY_IP_OFFSET).value_or(0);
  info.firmware = reader.u16_be(POLLREPLY_VERSION_OFFSET).value_or(0);
  info.net_switch = reader.u8(POLLREPLY_NET_SWITCH_OFFSET).value_or(0);
  info.sub_switch = reader.u8(POLLREPLY_SUB_SWITCH_OFFSET).value_or(0);
  info.esta = reader.u16_le(POLLREPLY_ESTA_OFFSET).value_or(0);
  info.status1 = reader.u8(POLLREPLY_STATUS1_OFFSET).value_or(0);
  info.status2 = reader.u8(POLLREPLY_STATUS2_OFFSET).value_or(0);
  info.style = reader.u8(POLLREPLY_STYLE_OFFSET).value_or(0);
  for (std::size_t i = 0; i < info.mac.size(); ++i) info.mac[i] = reader.u8(POLLREPLY_MAC_OFFSET + i).value_or(0);
  info.bind_ip = reader.u32_be(POLLREPLY_BIND_IP_OFFSET).value_or(0);
  // Art-Net 4: BindIndex 1 is the root device; nodes older than BindIndex send 0, which
  // means the same.
  info.bind_index = std::max<std::uint8_t>(reader.u8(POLLREPLY_BIND_INDEX_OFFSET).value_or(0), 1);

  // NumPorts is a count of at most four; a reply claiming more, or cut before the ports it
  // claims, describes only the ports it carries (the bytes of the rest are not there).
  const std::size_t claimed = reader.u16_be(POLLREPLY_NUM_PORTS_OFFSET).value_or(0);
  info.port_count = static_cast<std::uint8_t>(std::min({claimed, POLLREPLY_MAX_PORTS, ports_carried(reader)}));
  for (std::size_t i = 0; i < info.port_count; ++i) {
    PollReplyPort& port = info.ports[i];
    port.type = *reader.u8(POLLREPLY_PORT_TYPES_OFFSET + i);
    port.good_input = *reader.u8(POLLREPLY_GOOD_INPUT_OFFSET + i);
    port.good_output_a = *reader.u8(POLLREPLY_GOOD_OUTPUT_A_OFFSET + i);
    port.sw_in = *reader.u8(POLLREPLY_SW_IN_OFFSET + i);
    port.sw_out = *reader.u8(POLLREPLY_SW_OUT_OFFSET + i);
    port.good_output_b = reader.u8(POLLREPLY_GOOD_OUTPUT_B_OFFSET + i).value_or(0);
  }
  return info;
}

}  // namespace lumivane
