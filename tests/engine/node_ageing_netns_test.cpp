// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "quiet_engine_options.h"
#include "network/listening_socket.h"
#include "support/netns_pair.h"
#include "support/udp_capture.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

constexpr const char* SECOND_NODE_ADDRESS = "2.0.0.3";
constexpr int POLLS = 6;
// The node that falls silent answers only the first polls.
constexpr int SILENT_AFTER = 2;

// A one-port node's ArtPollReply, as a node on `address` sends it.
std::vector<std::uint8_t> node_reply(const char* address, const std::string& name, std::uint8_t universe) {
  std::vector<std::uint8_t> reply(POLLREPLY_FULL_SIZE, 0);
  std::ranges::copy(ARTNET_ID, reply.begin());
  reply[ARTNET_OPCODE_OFFSET + 1] = OP_POLL_REPLY >> 8;  // LE
  const std::uint32_t ip = host_order(*parse_ipv4(address));
  for (int i = 0; i < 4; ++i) {
    reply[POLLREPLY_IP_OFFSET + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ip >> (24 - 8 * i));
    reply[POLLREPLY_BIND_IP_OFFSET + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ip >> (24 - 8 * i));
  }
  reply[POLLREPLY_BIND_INDEX_OFFSET] = 1;
  std::ranges::copy(name, reply.begin() + POLLREPLY_LONG_NAME_OFFSET);
  reply[POLLREPLY_NUM_PORTS_OFFSET + 1] = 1;
  reply[POLLREPLY_PORT_TYPES_OFFSET] = PORT_TYPE_OUTPUT;
  reply[POLLREPLY_GOOD_OUTPUT_A_OFFSET] = PORT_GOOD_DATA;
  reply[POLLREPLY_SW_OUT_OFFSET] = universe;
  return reply;
}

// Side B: two nodes, on 2.0.0.2 and 2.0.0.3, answering every ArtPoll they hear to the
// poller's port 6454, until the monitor has polled POLLS times; the second answers only
// the first SILENT_AFTER.
std::string nodes_side(const std::function<void()>& ready) {
  if (std::system((std::string("ip addr add ") + SECOND_NODE_ADDRESS + "/8 dev lv1").c_str()) != 0) {
    return "cannot give the second node its address";
  }
  UdpSocket polls;
  polls.enable_address_reuse();
  polls.bind({Ipv4Address{0}, ARTNET_PORT});  // broadcasts reach only a wildcard socket
  UdpSocket first;
  first.bind({*parse_ipv4(NETNS_B_ADDRESS), 0});
  UdpSocket second;
  second.bind({*parse_ipv4(SECOND_NODE_ADDRESS), 0});
  ready();

  std::vector<std::uint8_t> buffer(2048);
  int heard = 0;
  const auto deadline = std::chrono::steady_clock::now() + 25s;
  while (heard < POLLS) {
    if (std::chrono::steady_clock::now() > deadline) return "heard " + std::to_string(heard) + " polls";
    pollfd wait{polls.native_handle(), POLLIN, 0};
    if (::poll(&wait, 1, 200) <= 0) continue;
    ReceivedDatagram datagram;
    if (polls.receive(buffer, datagram)) return "cannot receive";
    const auto bytes = std::span(buffer).first(datagram.size);
    if (bytes.size() < ARTPOLL_SIZE || bytes[ARTNET_OPCODE_OFFSET + 1] != OP_POLL >> 8) continue;
    ++heard;
    const Ipv4Endpoint poller{datagram.source, ARTNET_PORT};
    if (auto error = first.send_to(node_reply(NETNS_B_ADDRESS, "Stays", 1), poller)) return error.message();
    if (heard <= SILENT_AFTER) {
      if (auto error = second.send_to(node_reply(SECOND_NODE_ADDRESS, "Falls silent", 2), poller)) {
        return error.message();
      }
    }
  }
  return "";
}

// Side A: the monitor on 2.0.0.1 on its own clock, each poll fired by hand 3 s later.
std::string monitor_side(const std::function<void()>&) {
  testing::FakeHost host;
  auto clock = std::make_shared<std::atomic<double>>(1000.0);
  EngineOptions options = testing::quiet_engine_options();
  options.clock = [clock] { return clock->load(); };
  LumivaneEngine engine(host, options);
  const auto row = [&](const std::string& ip) -> std::optional<DeviceInfo> {
    for (const DeviceRow& device : engine.state().devices()) {
      if (device.ip == ip) return device.info;
    }
    return std::nullopt;
  };
  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::ArtNet)) return "START refused";
  // Polls go out once the start worker has stored the receiver: wait until it counts a
  // datagram it does not use, sent to itself.
  UdpSocket self;
  const auto received_any = [&] {
    const DropCounts drops = engine.state().drop_counts();
    return std::ranges::any_of(drops, [](std::uint64_t n) { return n > 0; });
  };
  for (int i = 0; i < 200 && !received_any(); ++i) {
    self.send_to(std::vector<std::uint8_t>{1, 2, 3}, {*parse_ipv4(NETNS_A_ADDRESS), ARTNET_PORT});
    host.pump_until(received_any, 10ms);
  }
  if (!engine.is_running() || !received_any()) return "the monitor did not start";

  for (int poll = 1; poll <= POLLS; ++poll) {
    const double at = 1000.0 + 3.0 * poll;
    clock->store(at);
    host.fire_timers();  // START's poll first, then the run's poll every 3 s
    const auto answered = [&](const std::string& ip) {
      const auto info = row(ip);
      return info && info->last_reply == at;
    };
    if (!host.pump_until([&] { return answered(NETNS_B_ADDRESS); }, 5000ms)) {
      return "poll " + std::to_string(poll) + " was not answered";
    }
    if (poll <= SILENT_AFTER && !host.pump_until([&] { return answered(SECOND_NODE_ADDRESS); }, 5000ms)) {
      return "poll " + std::to_string(poll) + " was not answered by the second node";
    }
    const auto silent = row(SECOND_NODE_ADDRESS);
    // Its replies end with poll 2; polls 3, 4 and 5 are missed once poll 6 goes out.
    const bool expect_gone = poll == POLLS;
    if (!silent || silent->gone != expect_gone) {
      return "after poll " + std::to_string(poll) + " the silent node reads " +
             (silent ? (silent->gone ? "gone" : "present") : "unlisted");
    }
  }
  const auto stays = row(NETNS_B_ADDRESS);
  if (!stays || stays->gone || stays->name != "Stays") return "the answering node is not listed as present";
  const auto silent = row(SECOND_NODE_ADDRESS);
  if (!silent->node || silent->node->ports.size() != 1 || silent->node->ports[0].port_address != 2) {
    return "the silent node's row lost its port";
  }
  engine.stop_app();
  return "";
}

TEST(NodesBetweenNamespaces, TwoNodesAnswerPollsAndTheOneThatFallsSilentIsGone) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(monitor_side, nodes_side, 40s);
}

}  // namespace
}  // namespace lumivane
