// SPDX-License-Identifier: Apache-2.0
#include "wire/artnet_poll_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "support/peer_fixtures.h"
#include "wire/artnet_codec.h"
#include "wire/esta_manufacturers.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 239-byte ArtPollReply as nodes send it, every field written at its Art-Net 4 offset.
struct ReplyBytes {
  Bytes bytes = Bytes(POLLREPLY_FULL_SIZE, 0);

  ReplyBytes() {
    const Bytes header = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x21};  // ID, OpPollReply LE
    std::copy(header.begin(), header.end(), bytes.begin());
    ip(0x02000005);
    bytes[POLLREPLY_PORT_OFFSET] = 0x36;  // 6454, LE
    bytes[POLLREPLY_PORT_OFFSET + 1] = 0x19;
  }
  ReplyBytes& ip(std::uint32_t address) { return u32(POLLREPLY_IP_OFFSET, address); }
  ReplyBytes& bind(std::uint32_t bind_ip, std::uint8_t index) {
    bytes[POLLREPLY_BIND_INDEX_OFFSET] = index;
    return u32(POLLREPLY_BIND_IP_OFFSET, bind_ip);
  }
  ReplyBytes& switches(std::uint8_t net, std::uint8_t sub) {
    bytes[POLLREPLY_NET_SWITCH_OFFSET] = net;
    bytes[POLLREPLY_SUB_SWITCH_OFFSET] = sub;
    return *this;
  }
  ReplyBytes& num_ports(std::uint8_t high, std::uint8_t low) {
    bytes[POLLREPLY_NUM_PORTS_OFFSET] = high;
    bytes[POLLREPLY_NUM_PORTS_OFFSET + 1] = low;
    return *this;
  }
  ReplyBytes& port(std::size_t i, std::uint8_t type, std::uint8_t sw_in, std::uint8_t sw_out,
                   std::uint8_t good_input = 0, std::uint8_t good_output = 0) {
    bytes[POLLREPLY_PORT_TYPES_OFFSET + i] = type;
    bytes[POLLREPLY_SW_IN_OFFSET + i] = sw_in;
    bytes[POLLREPLY_SW_OUT_OFFSET + i] = sw_out;
    bytes[POLLREPLY_GOOD_INPUT_OFFSET + i] = good_input;
    bytes[POLLREPLY_GOOD_OUTPUT_A_OFFSET + i] = good_output;
    return *this;
  }
  ReplyBytes& text(std::size_t offset, const std::string& value) {
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
  }
  ReplyBytes& esta(std::uint16_t code) {  // EstaManLo, then EstaManHi
    bytes[POLLREPLY_ESTA_OFFSET] = static_cast<std::uint8_t>(code & 0xFF);
    bytes[POLLREPLY_ESTA_OFFSET + 1] = static_cast<std::uint8_t>(code >> 8);
    return *this;
  }
  ReplyBytes& cut(std::size_t size) {
    bytes.resize(size);
    return *this;
  }
  ReplyBytes& u32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return *this;
  }
};

PollReplyInfo decoded(const Bytes& datagram) {
  const ArtNetPacket packet = decode_artnet(datagram);
  const auto* info = std::get_if<PollReplyInfo>(&packet);
  if (info == nullptr) {
    ADD_FAILURE() << "not decoded as an ArtPollReply";
    return {};
  }
  return *info;
}

// What one port of a decoded reply says, in a form a table can state.
struct PortSeen {
  std::uint8_t type;
  std::uint16_t input_address;
  std::uint16_t output_address;
  friend bool operator==(const PortSeen&, const PortSeen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const PortSeen& p) {
    return out << "type " << int{p.type} << " in " << p.input_address << " out " << p.output_address;
  }
};

std::vector<PortSeen> ports_of(const PollReplyInfo& info) {
  std::vector<PortSeen> ports;
  for (std::size_t i = 0; i < info.port_count; ++i) {
    const PollReplyPort& p = info.ports[i];
    ports.push_back({p.type, port_address(info.net_switch, info.sub_switch, p.sw_in),
                     port_address(info.net_switch, info.sub_switch, p.sw_out)});
  }
  return ports;
}

struct ReplyCase {
  std::string what;
  Bytes datagram;
  std::uint8_t bind_index;
  std::vector<PortSeen> ports;
};

TEST(ArtPollReplyDecode, RealShapedRepliesGiveTheirPortsAndPortAddresses) {
  constexpr std::uint8_t OUT_DMX = PORT_TYPE_OUTPUT;
  constexpr std::uint8_t IN_OUT_DMX = PORT_TYPE_OUTPUT | PORT_TYPE_INPUT;
  const std::uint32_t root = 0x0A000014;  // 10.0.0.20
  std::vector<ReplyCase> cases = {
      {"one output port on 0:0:1", ReplyBytes().num_ports(0, 1).port(0, OUT_DMX, 0, 1).bytes, 1,
       {{OUT_DMX, 0, 1}}},
      {"four ports, in and out, Net 1 Sub-Net 2",
       ReplyBytes().switches(1, 2).num_ports(0, 4).port(0, IN_OUT_DMX, 0, 0).port(1, IN_OUT_DMX, 1, 1)
           .port(2, IN_OUT_DMX, 2, 2).port(3, IN_OUT_DMX, 3, 3).bytes,
       1,
       {{IN_OUT_DMX, 0x120, 0x120}, {IN_OUT_DMX, 0x121, 0x121}, {IN_OUT_DMX, 0x122, 0x122},
        {IN_OUT_DMX, 0x123, 0x123}}},
      {"garbage beyond NumPorts and in the switches' upper bits",
       ReplyBytes().switches(0xF0 | 0x03, 0xA5).num_ports(0, 2).port(0, OUT_DMX, 0xF0, 0xF7)
           .port(1, OUT_DMX, 0xFF, 0x38).port(2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF).port(3, 0xFF, 0xFF, 0xFF)
           .text(POLLREPLY_STYLE_OFFSET - 3, "\xAA\xAA\xAA").bytes,
       1,
       {{OUT_DMX, 0x7350, 0x7357}, {OUT_DMX, 0x735F, 0x7358}}},
      {"NumPorts claims 9: four are described", ReplyBytes().num_ports(0, 9).port(3, OUT_DMX, 0, 4).bytes, 1,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {OUT_DMX, 0, 4}}},
      {"NumPorts' high byte set: still four at most", ReplyBytes().num_ports(1, 0).bytes, 1,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"cut after the second SwOut: two ports carried of four claimed",
       ReplyBytes().num_ports(0, 4).port(0, OUT_DMX, 0, 5).port(1, OUT_DMX, 0, 6).cut(POLLREPLY_SW_OUT_OFFSET + 2)
           .bytes,
       1,
       {{OUT_DMX, 0, 5}, {OUT_DMX, 0, 6}}},
      {"an Art-Net 3 reply cut before the ports", ReplyBytes().num_ports(0, 4).cut(POLLREPLY_MIN_SIZE).bytes, 1, {}},
      {"BindIndex 0 is the root device", ReplyBytes().bind(root, 0).num_ports(0, 1).port(0, OUT_DMX, 0, 0).bytes,
       1, {{OUT_DMX, 0, 0}}},
  };
  // A 16-port node as four BindIndex replies, four outputs each on Sub-Nets 0 to 3.
  for (std::uint8_t page = 1; page <= 4; ++page) {
    ReplyBytes reply;
    reply.bind(root, page).switches(0, static_cast<std::uint8_t>(page - 1)).num_ports(0, 4);
    std::vector<PortSeen> ports;
    for (std::uint8_t i = 0; i < 4; ++i) {
      reply.port(i, OUT_DMX, 0, i);
      ports.push_back({OUT_DMX, static_cast<std::uint16_t>((page - 1) * 16), static_cast<std::uint16_t>((page - 1) * 16 + i)});
    }
    cases.push_back({"16-port node, BindIndex " + std::to_string(page), reply.bytes, page, ports});
  }
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PollReplyInfo info = decoded(c.datagram);
    EXPECT_EQ(info.bind_index, c.bind_index);
    EXPECT_EQ(ports_of(info), c.ports);
  }
}

TEST(ArtPollReplyDecode, IdentityStatusAndTextsComeFromTheirOwnFields) {
  ReplyBytes reply;
  reply.ip(0x0A000015).bind(0x0A000014, 2).esta(0x6574).num_ports(0, 1).port(0, PORT_TYPE_OUTPUT, 0, 1, 0, 0x80);
  reply.text(POLLREPLY_SHORT_NAME_OFFSET, "Stage Left").text(POLLREPLY_LONG_NAME_OFFSET, "Stage Left Rack 2");
  reply.text(POLLREPLY_NODE_REPORT_OFFSET, "#0001 [0042] Power On Tests successful");
  reply.bytes[POLLREPLY_VERSION_OFFSET] = 0x01;  // VersInfoH
  reply.bytes[POLLREPLY_VERSION_OFFSET + 1] = 0x2C;
  reply.bytes[POLLREPLY_STATUS1_OFFSET] = 0xD2;
  reply.bytes[POLLREPLY_STATUS2_OFFSET] = 0x0E;
  reply.bytes[POLLREPLY_STYLE_OFFSET] = 0x00;
  const Bytes mac = {0x00, 0x50, 0xC2, 0x12, 0x34, 0x56};
  std::copy(mac.begin(), mac.end(), reply.bytes.begin() + POLLREPLY_MAC_OFFSET);
  reply.bytes[POLLREPLY_GOOD_OUTPUT_B_OFFSET] = 0xC0;

  const PollReplyInfo info = decoded(reply.bytes);
  EXPECT_EQ(info.ip, 0x0A000015u);
  EXPECT_EQ(info.bind_ip, 0x0A000014u);
  EXPECT_EQ(info.bind_index, 2);
  EXPECT_EQ(info.esta, 0x6574) << "EstaManLo comes first";
  EXPECT_EQ(manufacturer_text(info.esta, info.oem), "Electronic Theatre Controls, Inc.");
  EXPECT_EQ(info.firmware, 0x012C);
  EXPECT_EQ(info.status1, 0xD2);
  EXPECT_EQ(info.status2, 0x0E);
  EXPECT_EQ(info.mac, (std::array<std::uint8_t, 6>{0x00, 0x50, 0xC2, 0x12, 0x34, 0x56}));
  EXPECT_EQ(info.short_name, "Stage Left");
  EXPECT_EQ(info.long_name, "Stage Left Rack 2");
  EXPECT_EQ(info.node_report, "#0001 [0042] Power On Tests successful");
  EXPECT_EQ(info.ports[0].good_output_a, 0x80);
  EXPECT_EQ(info.ports[0].good_output_b, 0xC0);
}

TEST(ArtPollReplyDecode, ANodeReportFillingItsFieldEndsWithTheField) {
  ReplyBytes reply;
  reply.text(POLLREPLY_NODE_REPORT_OFFSET, std::string(POLLREPLY_NODE_REPORT_SIZE, 'r'));
  reply.text(POLLREPLY_NUM_PORTS_OFFSET, "\x00\x01");
  EXPECT_EQ(decoded(reply.bytes).node_report, std::string(POLLREPLY_NODE_REPORT_SIZE, 'r'));
}

// The reply of an independent daemon: an Art-Net 3 style node with BindIndex 0, four ports
// that can input and output, the first input patched to universe 3, the other inputs disabled.
TEST(ArtPollReplyDecode, PeerDaemonReply) {
  const PollReplyInfo info = decoded(testing::peer_packet("artpollreply_oem0431"));
  EXPECT_EQ(info.ip, 0x7F000001u);
  EXPECT_EQ(info.oem, "0x0431");
  EXPECT_EQ(info.esta, 0x7A70);
  EXPECT_EQ(manufacturer_text(info.esta, info.oem), "Open Lighting");
  EXPECT_EQ(info.status1, 0xD2);
  EXPECT_EQ(info.status2, 0x08) << "15-bit Port-Addresses";
  EXPECT_EQ(info.short_name, "harness-ola");
  EXPECT_EQ(info.long_name, "harness OLA Art-Net peer");
  EXPECT_EQ(info.node_report, "#0001 [1] OLA");
  EXPECT_EQ(info.bind_ip, 0x7F000001u);
  EXPECT_EQ(info.bind_index, 1) << "BindIndex 0 on the wire: the root device";
  const PortSeen in_out = {PORT_TYPE_OUTPUT | PORT_TYPE_INPUT, 0, 0};
  EXPECT_EQ(ports_of(info), (std::vector<PortSeen>{{in_out.type, 3, 0}, in_out, in_out, in_out}));
  EXPECT_EQ(info.ports[0].good_input & GOOD_INPUT_DISABLED, 0);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_NE(info.ports[i].good_input & GOOD_INPUT_DISABLED, 0) << i;
}

TEST(EstaManufacturers, KnownCodesByNameOthersByNumber) {
  const std::pair<std::uint16_t, std::string> cases[] = {
      {0x414C, "Artistic Licence Engineering Ltd."},
      {0x4D41, "MA Lighting Technology GmbH"},
      {0x7A70, "Open Lighting"},
      {0x6574, "Electronic Theatre Controls, Inc."},
      {0x2B0A, "ESTA 0x2B0A"},  // not in the table
      {0xFFFF, "ESTA 0xFFFF"},
      {0x0000, "OEM 0x0431"},  // no code given: the OEM code says more
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(manufacturer_text(code, "0x0431"), text);
  }
  EXPECT_EQ(esta_manufacturer_name(0x0000), "ESTA") << "the table keeps the list's own entry";
}

}  // namespace
}  // namespace lumivane
