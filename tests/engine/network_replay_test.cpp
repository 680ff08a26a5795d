// SPDX-License-Identifier: Apache-2.0
// A capture sent onto the network: where each datagram goes, what is refused before
// anything is sent, and the datagrams arriving in order on loopback.
#include "engine/network_replay.h"

#include <stdlib.h>

#include <filesystem>

#include "engine_fixture.h"
#include "support/capture_builder.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;

TEST(NetworkReplayTarget, SendsOutOfOneInterfaceAndMulticastOnlyWhereTheCaptureDid) {
  struct Case {
    std::string interface_address;
    std::string destination;
    std::string refusal;  // empty: accepted
  };
  const std::vector<Case> cases{
      {"10.0.0.5", "", ""},
      {"10.0.0.5", "10.0.0.9", ""},
      {"10.0.0.5", "10.255.255.255", ""},  // a broadcast the operator chose
      {"0.0.0.0", "", "choose one interface's address under My IP: (\"0.0.0.0\" names no single interface)"},
      {"", "", "choose one interface's address under My IP: (\"\" names no single interface)"},
      {"10.0.0.5", "239.255.0.1", "239.255.0.1 is a multicast group: a replay sends multicast only where the capture did"},
      {"10.0.0.5", "lights", "\"lights\" is not an IPv4 address to send to"},
      {"10.0.0.5", "0.0.0.0", "\"0.0.0.0\" is not an IPv4 address to send to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interface_address + " -> " + c.destination);
    const auto target = network_replay_target(c.interface_address, c.destination);
    if (c.refusal.empty()) {
      EXPECT_TRUE(std::holds_alternative<NetworkReplayTarget>(target));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(target));
      EXPECT_EQ(std::get<std::string>(target), c.refusal);
    }
  }

  const UdpEndpoints multicast{0x0A000002, 0xEFFF0007, 50000, 5568};
  const UdpEndpoints broadcast{0x0A000002, 0x0AFFFFFF, 6454, 6454};
  // Captured over IPv6, to universe 7's group ff18::8300:7.
  const UdpEndpoints over_ipv6{.source_port = 50000,
                               .destination_port = 5568,
                               .ipv6 = Ipv6Addresses{*parse_ipv6("fe80::1"), *parse_ipv6("ff18::8300:7")}};
  const NetworkReplayTarget original{*parse_ipv4("10.0.0.5"), std::nullopt};
  const NetworkReplayTarget rewritten{*parse_ipv4("10.0.0.5"), *parse_ipv4("10.0.0.9")};
  struct Sent {
    UdpEndpoints captured;
    NetworkReplayTarget target;
    std::optional<std::string> address;  // where it goes; nothing: not sent
    std::uint16_t port = 0;
  };
  for (const Sent& c : std::vector<Sent>{{multicast, original, "239.255.0.7", 5568},
                                         {broadcast, original, "10.255.255.255", 6454},
                                         {multicast, rewritten, "10.0.0.9", 5568},
                                         {{1, 0, 6454, 6454}, original, std::nullopt},
                                         {over_ipv6, original, std::nullopt},
                                         {over_ipv6, rewritten, "10.0.0.9", 5568}}) {
    SCOPED_TRACE(c.address.value_or("nowhere"));
    const auto destination = replay_destination(c.captured, c.target);
    ASSERT_EQ(destination.has_value(), c.address.has_value());
    if (!destination) continue;
    EXPECT_EQ(format_ipv4(destination->address), *c.address);
    EXPECT_EQ(destination->port, c.port);
  }
}

class NetworkReplaySending : public testing::EngineFixture {
 protected:
  testing::TempFolder temp_{"send"};
  const fs::path& folder_ = temp_.path();
};

TEST_F(NetworkReplaySending, SendsEveryLightingDatagramInOrderToTheChosenAddress) {
  // Captured on a show network; rewritten to this machine, where a listener takes the
  // Art-Net port's place.
  testing::UdpCapture listener;
  const std::uint16_t port = listener.port();
  std::vector<testing::CaptureEntry> entries;
  for (int i = 0; i < 10; ++i) {
    entries.push_back({START_NS + i * 1'000'000, {0x0A000002, 0x0AFFFFFF, 6454, port}, Bytes(8, static_cast<std::uint8_t>(i))});
  }
  entries.push_back({START_NS + 20'000'000, {0x0A000002, 0x0A000003, 6454, 53}, Bytes{99}});  // not sent: not lighting
  const std::string path = (folder_ / "show.pcapng").string();
  testing::write_bytes(path, testing::pcapng_bytes(entries));

  // Engine ports moved: the listener's port plays the Art-Net port.
  testing::Wire wire;
  wire.artnet_port = port;
  testing::FakeHost host;
  LumivaneEngine engine(host, wire.options());
  ASSERT_EQ(engine.send_capture(path, "127.0.0.1", "127.0.0.1", std::nullopt), std::nullopt);
  EXPECT_EQ(host.count_lines("Network replay: sending " + path + " out of 127.0.0.1 to 127.0.0.1..."), 1u);
  for (int i = 0; i < 10; ++i) {
    const auto datagram = listener.next();
    ASSERT_TRUE(datagram) << i;
    EXPECT_EQ(datagram->bytes, Bytes(8, static_cast<std::uint8_t>(i)));
    EXPECT_EQ(datagram->source.address, *parse_ipv4("127.0.0.1"));
  }
  ASSERT_TRUE(host.pump_until([&] { return engine.network_replay()->player().status().at_end; }));
  EXPECT_EQ(engine.network_replay()->sent(), 10u);
  engine.stop_sending_capture();
  EXPECT_EQ(host.count_lines("Network replay: stopped; 10 datagrams sent."), 1u);
  EXPECT_EQ(engine.network_replay(), nullptr);

  // Refused before anything is sent.
  EXPECT_EQ(engine.send_capture(path, "127.0.0.1", "239.255.0.1", 1.0),
            "239.255.0.1 is a multicast group: a replay sends multicast only where the capture did");
  EXPECT_EQ(engine.network_replay(), nullptr);
  EXPECT_FALSE(listener.next(100ms));
}

}  // namespace
}  // namespace lumivane
