// SPDX-License-Identifier: Apache-2.0
#include "core/ip_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumivane {
namespace {

TEST(Ipv4Address, DottedTextParsesToTheBytesInOrderAndFormatsBack) {
  const auto address = parse_ipv4("10.0.2.255");
  ASSERT_TRUE(address);
  EXPECT_EQ(host_order(*address), 0x0A0002FFu);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address->network_order);
  EXPECT_EQ(bytes[0], 10) << "network order: the first number is the first byte";
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(format_ipv4(*address), "10.0.2.255");
  EXPECT_EQ(from_host_order(0x0A0002FFu), *address);
  EXPECT_EQ(format_ipv4(ANY_IPV4), "0.0.0.0");
  EXPECT_EQ(format_ipv4(LIMITED_BROADCAST_IPV4), "255.255.255.255");
}

TEST(Ipv4Address, OnlyFourDecimalNumbersOfAtMost255WithoutLeadingZerosParse) {
  struct Case {
    const char* text;
    bool parses;
  };
  for (const Case c : {Case{"0.0.0.0", true}, {"255.255.255.255", true}, {"192.168.1.10", true},
                       {"2.0.0.5", true}, {"256.0.0.1", false}, {"1.2.3", false}, {"1.2.3.4.5", false},
                       {"01.2.3.4", false}, {"1.2.3.04", false}, {"1..3.4", false}, {".1.2.3", false},
                       {"1.2.3.", false}, {"", false}, {"host.local", false}, {" 1.2.3.4", false},
                       {"1.2.3.4 ", false}, {"1.2.3.-4", false}, {"1.2.3.4000", false},
                       {"999999999999.1.1.1", false}}) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_ipv4(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses);
    if (parsed) {
      EXPECT_EQ(format_ipv4(*parsed), c.text) << "formats back to the same text";
    }
  }
}

TEST(Ipv4Address, MulticastIsTheClassDRange) {
  EXPECT_TRUE(is_multicast(*parse_ipv4("239.255.0.1")));
  EXPECT_TRUE(is_multicast(*parse_ipv4("224.0.0.0")));
  EXPECT_FALSE(is_multicast(*parse_ipv4("223.255.255.255")));
  EXPECT_FALSE(is_multicast(*parse_ipv4("240.0.0.1")));
  EXPECT_FALSE(is_multicast(LIMITED_BROADCAST_IPV4));
}

}  // namespace
}  // namespace lumivane
