// SPDX-License-Identifier: Apache-2.0
// One listener reading Art-Net and sACN at once, on loopback in the test's namespace.
#include "network/udp_listener.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "support/e131_packet_builder.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

const Ipv4Address LOOPBACK = *parse_ipv4("127.0.0.1");

// What the listener tells and hands on: the ports by protocol, the datagrams by port.
struct PortSink final : DatagramSink {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<Protocol, std::uint16_t> ports;
  std::map<std::uint16_t, int> datagrams;

  void listening(Protocol protocol, std::uint16_t port) override {
    const std::lock_guard lock(mutex);
    ports[protocol] = port;
  }
  void take(const Datagram& datagram) override {
    const std::lock_guard lock(mutex);
    ++datagrams[datagram.destination.port];
    changed.notify_all();
  }
  void not_taken(DropReason, std::uint64_t) override {}
};

// Both protocols on one thread into one sink: each says its listening line, is told to the
// sink with the port the system chose before anything is read, and its datagrams arrive.
TEST(UdpListener, ReadsBothProtocolsIntoOneSink) {
  SKIP_UNLESS_ISOLATED();
  std::mutex lines_mutex;
  std::vector<std::string> lines;
  const DiagnosticSink say = [&](const std::string& line) {
    const std::lock_guard lock(lines_mutex);
    lines.push_back(line);
  };
  // Two ports chosen apart: two sockets that share their ports may both be handed one
  // port by the system when they ask for port 0.
  const auto ports = testing::free_udp_ports(2);
  ListenerSetup setup;
  setup.ip_bind = "127.0.0.1";
  setup.artnet.emplace();
  setup.artnet->port = ports.at(0);
  setup.artnet->diagnostics = say;
  setup.sacn.emplace();
  setup.sacn->port = ports.at(1);
  setup.sacn->diagnostics = say;
  const auto sink = std::make_shared<PortSink>();
  UdpListener listener(setup, sink);
  ASSERT_TRUE(listener.start());
  const auto artnet_port = listener.listening_port(Protocol::ArtNet);
  const auto sacn_port = listener.listening_port(Protocol::sACN);
  ASSERT_TRUE(artnet_port && sacn_port);
  EXPECT_NE(*artnet_port, *sacn_port);
  {
    const std::lock_guard lock(sink->mutex);
    EXPECT_EQ(sink->ports, (std::map<Protocol, std::uint16_t>{{Protocol::ArtNet, *artnet_port},
                                                              {Protocol::sACN, *sacn_port}}));
  }

  UdpSocket sender;
  const std::vector<std::uint8_t> levels = {1, 2, 3};
  ASSERT_FALSE(sender.send_to(encode_artdmx(1, 5, levels), {LOOPBACK, *artnet_port}));
  testing::E131Packet packet;
  packet.universe = 5;
  ASSERT_FALSE(sender.send_to(packet.build(), {LOOPBACK, *sacn_port}));
  {
    std::unique_lock lock(sink->mutex);
    sink->changed.wait_for(lock, 5s, [&] { return sink->datagrams.size() == 2; });
    EXPECT_EQ(sink->datagrams, (std::map<std::uint16_t, int>{{*artnet_port, 1}, {*sacn_port, 1}}));
  }
  listener.stop();
  const std::lock_guard lock(lines_mutex);
  EXPECT_EQ(lines, (std::vector<std::string>{"[ArtNet] Listening on 127.0.0.1:" + std::to_string(*artnet_port),
                                             "[sACN] Listening on 127.0.0.1:" + std::to_string(*sacn_port)}));
}

// A protocol that cannot bind stops the whole listener, after its own bind error line: the
// other protocol's sockets are closed again, so its port is free.
TEST(UdpListener, OneProtocolThatCannotBindLeavesNoneListening) {
  SKIP_UNLESS_ISOLATED();
  UdpSocket holder;  // holds a port without sharing it
  holder.bind({LOOPBACK, 0});
  const std::uint16_t taken = holder.local_endpoint().port;
  std::vector<std::string> lines;
  ListenerSetup setup;
  setup.ip_bind = "127.0.0.1";
  setup.artnet.emplace();
  setup.artnet->port = 0;
  setup.artnet->diagnostics = [&](const std::string& line) { lines.push_back(line); };
  setup.sacn.emplace();
  setup.sacn->port = taken;
  setup.sacn->diagnostics = setup.artnet->diagnostics;
  UdpListener listener(setup, nullptr);
  EXPECT_FALSE(listener.start());
  EXPECT_FALSE(listener.running());
  EXPECT_EQ(lines, (std::vector<std::string>{"[sACN] Bind Error: Address already in use"}));
  EXPECT_FALSE(listener.listening_port(Protocol::ArtNet));
}

}  // namespace
}  // namespace lumivane
