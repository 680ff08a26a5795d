// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lumivane {

// ArtPollReply (Art-Net 4, OpCode 0x2100): a node's answer to a poll, one per group of up
// to four ports ("bound" devices of one node answer once per BindIndex). Multi-byte fields
// carry their byte order at each offset.
inline constexpr std::size_t POLLREPLY_IP_OFFSET = 10;           // the node's IP Address, network order
inline constexpr std::size_t POLLREPLY_PORT_OFFSET = 14;         // LE, 0x1936
inline constexpr std::size_t POLLREPLY_VERSION_OFFSET = 16;      // BE: VersInfoH, VersInfoL
inline constexpr std::size_t POLLREPLY_NET_SWITCH_OFFSET = 18;   // Port-Address bits 14-8
inline constexpr std::size_t POLLREPLY_SUB_SWITCH_OFFSET = 19;   // Port-Address bits 7-4
inline constexpr std::size_t POLLREPLY_OEM_OFFSET = 20;          // BE
inline constexpr std::size_t POLLREPLY_STATUS1_OFFSET = 23;
inline constexpr std::size_t POLLREPLY_ESTA_OFFSET = 24;         // LE: EstaManLo, EstaManHi
inline constexpr std::size_t POLLREPLY_SHORT_NAME_OFFSET = 26;
inline constexpr std::size_t POLLREPLY_SHORT_NAME_SIZE = 18;
inline constexpr std::size_t POLLREPLY_LONG_NAME_OFFSET = 44;
inline constexpr std::size_t POLLREPLY_LONG_NAME_SIZE = 64;
inline constexpr std::size_t POLLREPLY_NODE_REPORT_OFFSET = 108;
inline constexpr std::size_t POLLREPLY_NODE_REPORT_SIZE = 64;
inline constexpr std::size_t POLLREPLY_NUM_PORTS_OFFSET = 172;   // BE; the high byte is always 0
inline constexpr std::size_t POLLREPLY_PORT_TYPES_OFFSET = 174;  // one byte per port, as are the next four
inline constexpr std::size_t POLLREPLY_GOOD_INPUT_OFFSET = 178;
inline constexpr std::size_t POLLREPLY_GOOD_OUTPUT_A_OFFSET = 182;
inline constexpr std::size_t POLLREPLY_SW_IN_OFFSET = 186;
inline constexpr std::size_t POLLREPLY_SW_OUT_OFFSET = 190;
inline constexpr std::size_t POLLREPLY_STYLE_OFFSET = 200;
inline constexpr std::size_t POLLREPLY_MAC_OFFSET = 201;         // six bytes, high first
inline constexpr std::size_t POLLREPLY_BIND_IP_OFFSET = 207;     // network order
inline constexpr std::size_t POLLREPLY_BIND_INDEX_OFFSET = 211;
inline constexpr std::size_t POLLREPLY_STATUS2_OFFSET = 212;
inline constexpr std::size_t POLLREPLY_GOOD_OUTPUT_B_OFFSET = 213;
inline constexpr std::size_t POLLREPLY_FULL_SIZE = 239;
// One byte short of the end of LongName: a reply this long still names its node. The
// fields after what a shorter (older) reply carries read as zero.
inline constexpr std::size_t POLLREPLY_MIN_SIZE = 107;
// Art-Net 4: one reply describes at most four ports; larger nodes send one reply per BindIndex.
inline constexpr std::size_t POLLREPLY_MAX_PORTS = 4;

// PortTypes: bit 7 the port outputs Art-Net data to its line, bit 6 it inputs from its
// line onto the network, bits 5-0 the line's protocol.
inline constexpr std::uint8_t PORT_TYPE_OUTPUT = 0x80;
inline constexpr std::uint8_t PORT_TYPE_INPUT = 0x40;
inline constexpr std::uint8_t PORT_TYPE_PROTOCOL_MASK = 0x3F;
// GoodInput bit 7 / GoodOutputA bit 7: data is received on the input / output to the line.
inline constexpr std::uint8_t PORT_GOOD_DATA = 0x80;
inline constexpr std::uint8_t GOOD_INPUT_DISABLED = 0x08;
inline constexpr std::uint8_t GOOD_INPUT_ERRORS = 0x04;
inline constexpr std::uint8_t GOOD_OUTPUT_MERGING = 0x08;
inline constexpr std::uint8_t GOOD_OUTPUT_SHORT = 0x04;
inline constexpr std::uint8_t GOOD_OUTPUT_SACN = 0x01;  // the output takes sACN, not Art-Net

// One port as its reply describes it.
struct PollReplyPort {
  std::uint8_t type = 0;  // PortTypes
  std::uint8_t good_input = 0;
  std::uint8_t good_output_a = 0;
  std::uint8_t good_output_b = 0;
  std::uint8_t sw_in = 0;   // low four bits: the input's universe within the Sub-Net
  std::uint8_t sw_out = 0;  // likewise for the output
  friend bool operator==(const PollReplyPort&, const PollReplyPort&) = default;
};

struct PollReplyInfo {
  std::string short_name;
  std::string long_name;
  std::string oem;  // "0x" and four upper-case hexadecimal digits
  std::string node_report{};
  std::uint32_t ip = 0;  // the node's IP Address field, host order
  std::uint16_t firmware = 0;
  std::uint8_t net_switch = 0;  // only bits 6-0 are Port-Address bits
  std::uint8_t sub_switch = 0;  // only bits 3-0 are
  std::uint16_t esta = 0;       // the ESTA manufacturer code
  std::uint8_t status1 = 0;
  std::uint8_t status2 = 0;
  std::uint8_t style = 0;
  std::array<std::uint8_t, 6> mac{};
  std::uint32_t bind_ip = 0;    // the root device's address, host order; 0 when not given
  std::uint8_t bind_index = 1;  // 1 is the root device (a 0 on the wire is read as 1)
  // The ports the reply describes: NumPorts, but never more than four nor more than the
  // datagram carries whole.
  std::uint8_t port_count = 0;
  std::array<PollReplyPort, POLLREPLY_MAX_PORTS> ports{};
  friend bool operator==(const PollReplyInfo&, const PollReplyInfo&) = default;
};

// Decodes a datagram already known to be an ArtPollReply of at least POLLREPLY_MIN_SIZE
// bytes; every field is read through the bounds-checked reader.
PollReplyInfo decode_poll_reply_fields(std::span<const std::uint8_t> datagram);

// The 15-bit Port-Address of a port from its reply's Net and Sub-Net switches and the
// port's own switch (SwIn or SwOut).
constexpr std::uint16_t port_address(std::uint8_t net_switch, std::uint8_t sub_switch, std::uint8_t port_switch) {
  return static_cast<std::uint16_t>(((net_switch & 0x7F) << 8) | ((sub_switch & 0x0F) << 4) | (port_switch & 0x0F));
}

}  // namespace lumivane
