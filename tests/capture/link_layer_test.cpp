// SPDX-License-Identifier: Apache-2.0
#include "capture/link_layer.h"

#include "capture/ipv6_udp.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

const UdpEndpoints ENDPOINTS{.source_ip = 0x0A000001,       // 10.0.0.1
                             .destination_ip = 0xEFFF0007,  // 239.255.0.7
                             .source_port = 50123,
                             .destination_port = 5568};
const Bytes PAYLOAD{0x00, 0x10, 0x00, 0x00, 0x41, 0x53, 0x43};

Bytes ipv4_udp(const Bytes& payload = PAYLOAD) {
  Bytes packet(IPV4_UDP_HEADERS_SIZE);
  write_ipv4_udp_headers(std::span(packet).first<IPV4_UDP_HEADERS_SIZE>(), ENDPOINTS, payload.size());
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

// A link-local console sending to universe 1's IPv6 group.
const Ipv6Addresses IPV6_ADDRESSES{
    .source = {{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0xFF, 0xFE, 0, 0, 0x01}},       // fe80::200:ff:fe00:1
    .destination = {{0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x00, 0x01}}};  // ff18::8300:1
const UdpEndpoints IPV6_ENDPOINTS{.source_port = 50123, .destination_port = 5568, .ipv6 = IPV6_ADDRESSES};

Bytes ipv6_udp(const Bytes& payload = PAYLOAD) {
  Bytes packet(IPV6_UDP_HEADERS_SIZE);
  write_ipv6_udp_headers(std::span(packet).first<IPV6_UDP_HEADERS_SIZE>(), IPV6_ADDRESSES, IPV6_ENDPOINTS, payload);
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

// An IPv6 packet whose UDP follows one extension header of `extension` bytes (a multiple
// of 8) with Next Header `type` ahead of it, for the header chain cases.
Bytes ipv6_with_extension(std::uint8_t type, Bytes extension) {
  Bytes packet = ipv6_udp();
  extension[0] = 17;  // then UDP
  packet.insert(packet.begin() + IPV6_HEADER_SIZE, extension.begin(), extension.end());
  packet[6] = type;
  const auto payload_length = static_cast<std::uint16_t>(packet.size() - IPV6_HEADER_SIZE);
  packet[4] = static_cast<std::uint8_t>(payload_length >> 8);
  packet[5] = static_cast<std::uint8_t>(payload_length & 0xFF);
  return packet;
}

Bytes concat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const Bytes MACS{0x01, 0x00, 0x5e, 0x7f, 0x00, 0x07,   // destination
                 0x02, 0x00, 0x00, 0x00, 0x00, 0x01};  // source

Bytes ethernet(const Bytes& ethertype_and_on) { return concat(MACS, ethertype_and_on); }

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

struct FrameCase {
  std::string name;
  LinkType link_type;
  Bytes frame;
};

TEST(LinkLayer, EveryLinkTypeYieldsTheSameIpv6Datagram) {
  const std::vector<FrameCase> cases{
      {"raw IPv6", LinkType::Raw, ipv6_udp()},
      {"IPv6 link type", LinkType::Ipv6, ipv6_udp()},
      {"Ethernet", LinkType::Ethernet, ethernet(concat({0x86, 0xDD}, ipv6_udp()))},
      {"Ethernet with bytes after the packet", LinkType::Ethernet,
       ethernet(concat(concat({0x86, 0xDD}, ipv6_udp()), Bytes(4, 0xEE)))},
      {"802.1Q tag", LinkType::Ethernet, ethernet(concat({0x81, 0x00, 0x00, 0x05, 0x86, 0xDD}, ipv6_udp()))},
      {"Linux cooked v2", LinkType::LinuxSll2,
       concat({0x86, 0xDD, 0, 0, 0, 0, 0, 2, 0, 1, 0, 6, 2, 0, 0, 0, 0, 1, 0, 0}, ipv6_udp())},
      {"BSD loopback, FreeBSD's AF_INET6 28", LinkType::Null, concat({28, 0, 0, 0}, ipv6_udp())},
      {"BSD loopback, macOS's AF_INET6 30, big-endian", LinkType::Null, concat({0, 0, 0, 30}, ipv6_udp())},
      {"BSD loopback, NetBSD's AF_INET6 24", LinkType::Null, concat({24, 0, 0, 0}, ipv6_udp())},
      {"after a hop-by-hop header (an MLD router alert)", LinkType::Raw,
       ipv6_with_extension(0, {0, 0, 0x05, 0x02, 0x00, 0x00, 0x01, 0x00})},
      {"after 16 bytes of destination options", LinkType::Raw, ipv6_with_extension(60, concat({0, 1}, Bytes(14, 0)))},
      {"after a fragment header of a whole datagram", LinkType::Raw, ipv6_with_extension(44, Bytes(8, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = udp_from_frame(c.link_type, c.frame);
    ASSERT_TRUE(std::holds_alternative<CapturedDatagram>(decoded));
    const auto& datagram = std::get<CapturedDatagram>(decoded);
    EXPECT_EQ(datagram.endpoints, IPV6_ENDPOINTS);
    EXPECT_EQ(Bytes(datagram.payload.begin(), datagram.payload.end()), PAYLOAD);
  }
}

TEST(LinkLayer, EveryLinkTypeYieldsTheSameDatagram) {
  const std::vector<FrameCase> cases{
      {"raw IPv4", LinkType::Raw, ipv4_udp()},
      {"IPv4 link type", LinkType::Ipv4, ipv4_udp()},
      {"Ethernet", LinkType::Ethernet, ethernet(concat({0x08, 0x00}, ipv4_udp()))},
      {"Ethernet padded to 60 bytes", LinkType::Ethernet,
       ethernet(concat(concat({0x08, 0x00}, ipv4_udp()), Bytes(60 - 14 - 35, 0xEE)))},
      {"802.1Q tag", LinkType::Ethernet, ethernet(concat({0x81, 0x00, 0x00, 0x05, 0x08, 0x00}, ipv4_udp()))},
      {"802.1ad and 802.1Q tags", LinkType::Ethernet,
       ethernet(concat({0x88, 0xA8, 0x00, 0x64, 0x81, 0x00, 0x00, 0x05, 0x08, 0x00}, ipv4_udp()))},
      {"Linux cooked", LinkType::LinuxSll,
       concat({0x00, 0x00,                                      // packet type: to us
               0x00, 0x01,                                      // ARPHRD_ETHER
               0x00, 0x06,                                      // address length
               0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // address, padded to 8
               0x08, 0x00},                                     // protocol: IPv4
              ipv4_udp())},
      {"Linux cooked v2", LinkType::LinuxSll2,
       concat({0x08, 0x00,              // protocol: IPv4
               0x00, 0x00,              // reserved
               0x00, 0x00, 0x00, 0x02,  // interface index
               0x00, 0x01,              // ARPHRD_ETHER
               0x00,                    // packet type: to us
               0x06,                    // address length
               0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00},
              ipv4_udp())},
      {"BSD loopback, little-endian host", LinkType::Null, concat({0x02, 0x00, 0x00, 0x00}, ipv4_udp())},
      {"BSD loopback, big-endian host", LinkType::Null, concat({0x00, 0x00, 0x00, 0x02}, ipv4_udp())},
      {"OpenBSD loopback", LinkType::Loop, concat({0x00, 0x00, 0x00, 0x02}, ipv4_udp())},  // network order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = udp_from_frame(c.link_type, c.frame);
    ASSERT_TRUE(std::holds_alternative<CapturedDatagram>(decoded));
    const auto& datagram = std::get<CapturedDatagram>(decoded);
    EXPECT_EQ(datagram.endpoints, ENDPOINTS);
    EXPECT_EQ(Bytes(datagram.payload.begin(), datagram.payload.end()), PAYLOAD);
  }
}

struct SkipCase {
  std::string name;
  LinkType link_type;
  Bytes frame;
  CaptureSkip skip;
};

TEST(LinkLayer, FramesWithoutAWholeUdpDatagramOverIpAreSkippedWithTheirReason) {
  const Bytes packet = ipv4_udp();
  const Bytes ipv6 = ipv6_udp();
  const std::vector<SkipCase> cases{
      {"ARP", LinkType::Ethernet, ethernet(concat({0x08, 0x06}, Bytes(28, 0))), CaptureSkip::NotIp},
      {"IP version 5", LinkType::Raw, with_byte(packet, 0, 0x55), CaptureSkip::NotIp},
      {"three VLAN tags", LinkType::Ethernet,
       ethernet(concat({0x88, 0xA8, 0, 1, 0x81, 0x00, 0, 2, 0x81, 0x00, 0, 3, 0x08, 0x00}, packet)),
       CaptureSkip::NotIp},
      {"BSD loopback, AF 7", LinkType::Null, concat({7, 0, 0, 0}, packet), CaptureSkip::NotIp},
      {"IPv4 under the IPv6 link type", LinkType::Ipv6, packet, CaptureSkip::NotIp},
      {"IPv6 under the IPv4 link type", LinkType::Ipv4, ipv6_udp(), CaptureSkip::NotIp},
      {"ICMPv6 (an MLD report)", LinkType::Raw, with_byte(ipv6_udp(), 6, 58), CaptureSkip::NotUdp},
      {"IPv6 first fragment", LinkType::Raw, ipv6_with_extension(44, {0, 0, 0x00, 0x01, 0, 0, 0, 9}),
       CaptureSkip::Fragment},
      {"IPv6 later fragment", LinkType::Raw, ipv6_with_extension(44, {0, 0, 0x05, 0x00, 0, 0, 0, 9}),
       CaptureSkip::Fragment},
      {"IPv6 header cut", LinkType::Raw, Bytes(ipv6.begin(), ipv6.begin() + 39), CaptureSkip::CutShort},
      {"IPv6 payload length beyond the packet", LinkType::Raw, with_byte(ipv6_udp(), 5, 16), CaptureSkip::CutShort},
      {"IPv6 extension header beyond the payload", LinkType::Raw,
       with_byte(ipv6_with_extension(60, Bytes(8, 0)), IPV6_HEADER_SIZE + 1, 4), CaptureSkip::Malformed},
      {"IPv6 UDP length beyond the payload", LinkType::Raw, with_byte(ipv6_udp(), 40 + 5, 16),
       CaptureSkip::Malformed},
      {"TCP", LinkType::Raw, with_byte(packet, 9, 6), CaptureSkip::NotUdp},
      {"first fragment", LinkType::Raw, with_byte(packet, 6, 0x20), CaptureSkip::Fragment},
      {"later fragment", LinkType::Raw, with_byte(packet, 7, 0x10), CaptureSkip::Fragment},
      {"cut by the snapshot length", LinkType::Raw, Bytes(packet.begin(), packet.end() - 1), CaptureSkip::CutShort},
      {"Ethernet header only", LinkType::Ethernet, MACS, CaptureSkip::CutShort},
      {"cooked header cut", LinkType::LinuxSll, {0, 0, 0, 1, 0, 6, 2, 0, 0, 0, 0, 1, 0, 0, 0x08},
       CaptureSkip::CutShort},
      {"header length below 20", LinkType::Raw, with_byte(packet, 0, 0x44), CaptureSkip::Malformed},
      {"total length below the header", LinkType::Raw, with_byte(with_byte(packet, 2, 0), 3, 19),
       CaptureSkip::Malformed},
      {"UDP length beyond the packet", LinkType::Raw, with_byte(packet, 24 + 1, 0xFF), CaptureSkip::Malformed},
      {"UDP length below its header", LinkType::Raw, with_byte(packet, 24 + 1, 7), CaptureSkip::Malformed},
      {"empty", LinkType::Raw, {}, CaptureSkip::NotIp},
      {"unknown link type", static_cast<LinkType>(105), packet, CaptureSkip::UnknownLinkType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = udp_from_frame(c.link_type, c.frame);
    ASSERT_TRUE(std::holds_alternative<CaptureSkip>(decoded));
    EXPECT_EQ(std::get<CaptureSkip>(decoded), c.skip);
  }
}

TEST(Ipv4UdpHeaders, AreThoseAHostReceivedWithAValidChecksum) {
  const Bytes packet = ipv4_udp();
  const Bytes expected_headers{
      0x45, 0x00, 0x00, 35,    // version 4, 20-byte header; total length 28 + 7
      0x00, 0x00, 0x00, 0x00,  // identification; no fragment
      64,   17,                // TTL, UDP
      0x00, 0x00,              // checksum, checked below
      10,   0,    0,    1,     // source
      239,  255,  0,    7,     // destination
      0xC3, 0xCB, 0x15, 0xC0,  // ports 50123 -> 5568
      0x00, 15,   0x00, 0x00,  // UDP length 8 + 7, no checksum
  };
  EXPECT_EQ(with_byte(with_byte(Bytes(packet.begin(), packet.begin() + 28), 10, 0), 11, 0), expected_headers);
  // A header with its checksum in place sums to zero (RFC 1071).
  EXPECT_EQ(internet_checksum(std::span(packet).first(IPV4_HEADER_SIZE)), 0);
}

TEST(Ipv6UdpHeaders, AreThoseAHostReceivedWithAValidUdpChecksum) {
  const Bytes packet = ipv6_udp();
  const Bytes expected_headers{
      0x60, 0x00, 0x00, 0x00,  // version 6, traffic class and flow label 0
      0x00, 15,   17,   64,    // payload length 8 + 7, next header UDP, hop limit 64
      0xFE, 0x80, 0,    0,    0, 0, 0, 0, 0x02, 0, 0, 0xFF, 0xFE, 0, 0, 0x01,  // source
      0xFF, 0x18, 0,    0,    0, 0, 0, 0, 0,    0, 0, 0,    0x83, 0, 0, 0x01,  // destination
      0xC3, 0xCB, 0x15, 0xC0,  // ports 50123 -> 5568
      0x00, 15,   0x00, 0x00,  // UDP length 8 + 7, checksum checked below
  };
  EXPECT_EQ(with_byte(with_byte(Bytes(packet.begin(), packet.begin() + 48), 46, 0), 47, 0), expected_headers);
  // The pseudo-header (RFC 8200 §8.1) and the datagram, its checksum in place, sum to zero.
  Bytes pseudo(packet.begin() + 8, packet.begin() + 40);
  pseudo.insert(pseudo.end(), {0, 0, 0, 15, 0, 0, 0, 17});
  pseudo.insert(pseudo.end(), packet.begin() + 40, packet.end());
  EXPECT_EQ(internet_checksum(pseudo), 0);
  EXPECT_NE(packet[46] | packet[47], 0) << "IPv6 forbids a UDP checksum of 0";
}

}  // namespace
}  // namespace lumivane
