// SPDX-License-Identifier: Apache-2.0
#include "core/ipv6_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

Ipv6Address of(Bytes bytes, std::uint32_t scope = 0) { return Ipv6Address{bytes, scope}; }

struct TextCase {
  std::string typed;
  Bytes bytes;
  std::string formatted;  // the one text the program writes for it
};

TEST(Ipv6Address, ParsedFromEveryLegalSpellingAndWrittenOneWay) {
  const std::vector<TextCase> cases = {
      {"::", {}, "::"},
      {"::1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
      {"1::", {0, 1}, "1::"},
      // sACN's groups: universe 1, discovery (64214 = 0xFAD6), universe 0x1234.
      {"ff18::8300:1", {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x00, 0x01}, "ff18::8300:1"},
      {"FF18:0:0:0:0:0:8300:FAD6", {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0xFA, 0xD6}, "ff18::8300:fad6"},
      {"ff18:0000:0000:0000:0000:0000:8300:1234",
       {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x12, 0x34},
       "ff18::8300:1234"},
      // What the standard's "FF18::83:00:00:01" says as IPv6 text: another group.
      {"FF18::83:00:00:01", {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0x83, 0, 0, 0, 0, 0, 0x01}, "ff18::83:0:0:1"},
      {"fe80::a00:27ff:fe4e:66a1",
       {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x0A, 0x00, 0x27, 0xFF, 0xFE, 0x4E, 0x66, 0xA1},
       "fe80::a00:27ff:fe4e:66a1"},
      // RFC 5952 §4.2: the longest run of zeros is "::", the first of two equal ones, and a
      // single zero group stays "0".
      {"2001:db8:0:0:1:0:0:1", {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:db8::1:0:0:1"},
      {"2001:0:0:1:0:0:0:1", {0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:0:0:1::1"},
      {"2001:db8:0:1:1:1:1:1", {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, "2001:db8:0:1:1:1:1:1"},
      // IPv4-mapped: the last 32 bits dotted, in and out.
      {"::ffff:2.0.0.1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 2, 0, 0, 1}, "::ffff:2.0.0.1"},
      {"::FFFF:c0a8:0105", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 168, 1, 5}, "::ffff:192.168.1.5"},
      {"64:ff9b::10.0.0.5", {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 5}, "64:ff9b::a00:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto parsed = parse_ipv6(c.typed);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->bytes, c.bytes);
    EXPECT_EQ(parsed->scope_id, 0u);
    EXPECT_EQ(format_ipv6(*parsed), c.formatted);
    EXPECT_EQ(parse_ipv6(c.formatted), parsed) << "what is written reads back";
  }
}

TEST(Ipv6Address, RefusesWhatIsNotOneAddress) {
  for (const std::string typed : {"", ":", ":::", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9", "1::2::3", "::1:2:3:4:5:6:7:8",
                                  "1:2:3:4:5:6:7::8", "12345::", "g::1", "::-1", "::+1", " ::1", "::1 ", "1:2:3:4:5:6:7:",
                                  ":1:2:3:4:5:6:7", "::1.2.3", "::1.2.3.256", "::01.2.3.4", "::1.2.3.4:5", "1.2.3.4::",
                                  "2.0.0.1", "fe80::1%eth0", "localhost"}) {
    SCOPED_TRACE("\"" + typed + "\"");
    EXPECT_FALSE(parse_ipv6(typed).has_value());
  }
}

TEST(Ipv6Address, ZonesAreTypedAndWrittenAfterAPercentSign) {
  const auto zoned = parse_zoned_ipv6("fe80::1%eth0");
  ASSERT_TRUE(zoned.has_value());
  EXPECT_EQ(zoned->address, of({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(zoned->zone, "eth0");
  EXPECT_EQ(format_ipv6(zoned->address, zoned->zone), "fe80::1%eth0");
  EXPECT_EQ(parse_zoned_ipv6("ff18::8300:1")->zone, "") << "no zone: none";
  EXPECT_EQ(parse_zoned_ipv6("fe80::1%3")->zone, "3") << "an index is a zone too";
  EXPECT_FALSE(parse_zoned_ipv6("fe80::1%").has_value());
  EXPECT_FALSE(parse_zoned_ipv6("fe80::x%eth0").has_value());
}

TEST(Ipv6Address, KindsAndZonesTellAddressesApart) {
  const Ipv6Address link_local = *parse_ipv6("fe80::1");
  EXPECT_TRUE(link_local.is_link_local());
  EXPECT_TRUE(parse_ipv6("febf::1")->is_link_local());
  EXPECT_FALSE(parse_ipv6("fec0::1")->is_link_local());
  EXPECT_TRUE(parse_ipv6("ff18::8300:1")->is_multicast());
  EXPECT_FALSE(link_local.is_multicast());
  EXPECT_TRUE(parse_ipv6("::1")->is_loopback());
  EXPECT_FALSE(parse_ipv6("::")->is_loopback());
  EXPECT_TRUE(parse_ipv6("::")->is_unspecified());
  EXPECT_NE(of(link_local.bytes, 2), of(link_local.bytes, 3)) << "fe80::1 on two interfaces: two hosts";
}

}  // namespace
}  // namespace lumivane
