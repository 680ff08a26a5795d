// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "quiet_engine_options.h"
#include "support/netns_pair.h"
#include "support/peer_fixtures.h"
#include "support/udp_capture.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

// Tells the node on side B that side A has seen enough: not Art-Net, so never a poll.
const std::vector<std::uint8_t> DONE = {'d', 'o', 'n', 'e'};

// Side B: a node on 2.0.0.2 that answers every ArtPoll with an ArtPollReply sent to the
// poll's source address and port, as many nodes do, and to nothing else.
std::string node_side(const std::function<void()>& ready) {
  UdpSocket socket;
  socket.bind({Ipv4Address{0}, ARTNET_PORT});
  ready();
  std::vector<std::uint8_t> buffer(2048);
  ReceivedDatagram received;
  const auto reply = testing::peer_packet("artpollreply_oem0431");
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (socket.try_receive(buffer, received)) {
      std::this_thread::sleep_for(2ms);
      continue;
    }
    const std::span<const std::uint8_t> datagram(buffer.data(), received.size);
    if (std::ranges::equal(datagram, DONE)) return "";
    const auto packet = decode_artnet(datagram);
    if (!std::holds_alternative<ArtPollInfo>(packet)) continue;
    if (const auto error = socket.send_to(reply, {received.source, received.source_port})) {
      return "reply to " + format_ipv4(received.source) + ":" + std::to_string(received.source_port) + ": " +
             error.message();
    }
  }
  return "side A never finished";
}

// Side A: the monitor on 2.0.0.1 in Art-Net mode, polling until the node is listed.
std::string monitor_side(const std::function<void()>&) {
  testing::FakeHost host;
  EngineOptions options = testing::quiet_engine_options();
  LumivaneEngine engine(host, options);
  MonitorState& state = engine.state();
  std::string failure;
  const auto fail = [&](const std::string& why) {
    if (failure.empty()) failure = why;
  };

  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::ArtNet)) return "START refused";
  const auto node_listed = [&] {
    for (const auto& row : state.devices()) {
      // The peer daemon's reply: its OEM code 0x0431, and its ESTA code names its maker.
      if (row.ip == NETNS_B_ADDRESS && row.info.node && row.info.node->oem == "0x0431") return true;
    }
    return false;
  };
  const bool listed = host.pump_until(
      [&] {
        engine.send_poll();  // the poll button, pressed until the run's receiver is there
        return node_listed();
      },
      5000ms);
  if (!listed) fail("the node that answers to the poll's source port was not listed");

  // The network hands the broadcast poll back to its sender: a poll heard, not a drop.
  if (!host.pump_until([&] { return state.polls_heard() > 0; }, 2000ms)) fail("its own poll was not heard");
  const auto unhandled = state.drop_counts()[static_cast<std::size_t>(DropReason::UnhandledOpCode)];
  if (unhandled != 0) fail(std::to_string(unhandled) + " datagrams counted as unhandled OpCode");

  engine.stop_app();
  UdpSocket done;
  done.send_to(DONE, {*parse_ipv4(NETNS_B_ADDRESS), ARTNET_PORT});
  return failure;
}

TEST(PollBetweenNamespaces, ANodeThatAnswersThePollsSourcePortIsListed) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(monitor_side, node_side, 30s);
}

}  // namespace
}  // namespace lumivane
