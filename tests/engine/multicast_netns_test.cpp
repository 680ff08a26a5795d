// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "quiet_engine_options.h"
#include "network/listening_socket.h"
#include "support/e131_packet_builder.h"
#include "support/netns_pair.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

// Where side B tells side A that it has seen enough.
constexpr std::uint16_t DONE_PORT = 5999;

// The sACN groups this namespace belongs to on any interface, from /proc/net/igmp, which
// prints each group as the hexadecimal of its network-order bytes read little-endian:
// 239.255.0.1 is 0100FFEF.
std::size_t sacn_memberships(const std::string& group_hex = "") {
  std::ifstream igmp("/proc/net/igmp");
  std::string word;
  std::size_t count = 0;
  while (igmp >> word) {
    const bool sacn = word.size() == 8 && word.ends_with("FFEF");
    if (sacn && (group_hex.empty() || word == group_hex)) ++count;
  }
  return count;
}

// Side B: the monitor on 2.0.0.2 in sACN mode, Net 1 selected.
std::string monitor_side(const std::function<void()>& ready) {
  testing::FakeHost host;
  EngineOptions options = testing::quiet_engine_options();
  LumivaneEngine engine(host, options);
  MonitorState& state = engine.state();
  std::string failure;
  const auto fail = [&](const std::string& why) {
    if (failure.empty()) failure = why;
  };
  const auto signal_done = [] {
    UdpSocket done;
    done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
  };

  engine.settings().monitor_net.store(1);
  if (!engine.start_app(NETNS_B_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running() && sacn_memberships("0100FFEF") == 1; }, 5000ms)) {
    return "universe 1's group was not joined";
  }
  // Net 1's 256 universes but universe 0, the selected universe among them, and discovery:
  // far more than one socket may hold. The receive thread joins them one after another.
  if (!host.pump_until([] { return sacn_memberships() == 256; }, 5000ms))
    fail("memberships on Net 1: " + std::to_string(sacn_memberships()));
  ready();

  if (!host.pump_until([&] { return state.last_seen(1).has_value(); }, 5000ms))
    fail("universe 1 never arrived");
  // The sender alternates the two universes: had 300 been received, it would be by now.
  std::this_thread::sleep_for(300ms);
  if (state.last_seen(300)) fail("universe 300 arrived while Net 1 was viewed");

  engine.settings().monitor_net.store(2);
  const bool seen_300 = host.pump_until(
      [&] {
        host.fire_timers();  // the run's look at the viewed universes
        return state.last_seen(300).has_value();
      },
      5000ms);
  if (!seen_300) fail("universe 300 did not arrive once Net 2 was viewed");
  if (!host.pump_until([] { return sacn_memberships("0100FFEF") == 0; }, 5000ms))
    fail("universe 1's group was kept after the Net changed");

  engine.stop_app();
  // The groups are left as the receive thread closes its sockets.
  if (!host.pump_until([] { return sacn_memberships() == 0; }, 5000ms))
    fail("groups kept after STOP: " + std::to_string(sacn_memberships()));
  const auto after_stop = state.last_seen(300);
  std::this_thread::sleep_for(300ms);
  if (state.last_seen(300) != after_stop) fail("universe 300 still arrives after STOP");

  // Each datagram once: a second copy would count as a repeat under the sequence rule.
  for (const UniverseId universe : {UniverseId{1}, UniverseId{300}}) {
    const auto detail = state.universe_detail(universe);
    if (!detail || detail->sources.size() != 1) {
      fail("universe " + std::to_string(universe) + " has no single source");
    } else if (detail->sources[0].sequence_errors != 0) {
      fail("universe " + std::to_string(universe) + " received datagrams twice");
    }
  }
  signal_done();
  return failure;
}

// Side A: a console on 2.0.0.1 sending `universes` to their groups out of its veth until
// side B is done; with a sync address, its data names it and a sync packet goes to the
// sync address's group after each round, as consoles send them.
using Sent = std::vector<std::pair<UniverseId, const char*>>;
std::string console_sending(const Sent& universes, UniverseId sync_address = 0, const char* sync_group = "",
                            UdpSocket* done_socket = nullptr) {
  UdpSocket socket;
  socket.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
  in_addr out{};
  out.s_addr = parse_ipv4(NETNS_A_ADDRESS)->network_order;
  if (::setsockopt(socket.native_handle(), IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) != 0) {
    return "cannot send multicast out of the veth";
  }
  UdpSocket own_done;
  if (done_socket == nullptr) own_done = open_listening_socket({*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT}, 1 << 16);
  UdpSocket& done = done_socket != nullptr ? *done_socket : own_done;
  std::vector<std::uint8_t> buffer(16);
  ReceivedDatagram received;
  testing::E131Packet packet;
  packet.channels = {255, 128};
  packet.sync_address = sync_address;
  testing::E131SyncPacket sync;
  sync.sync_address = sync_address;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  for (std::uint8_t sequence = 0; std::chrono::steady_clock::now() < deadline; ++sequence) {
    for (const auto& [universe, group] : universes) {
      packet.universe = universe;
      packet.sequence = sequence;
      if (const auto error = socket.send_to(packet.build(), {*parse_ipv4(group), SACN_PORT})) {
        return std::string("send to ") + group + ": " + error.message();
      }
    }
    if (sync_address != 0) {
      sync.sequence = sequence;
      if (const auto error = socket.send_to(sync.build(), {*parse_ipv4(sync_group), SACN_PORT})) {
        return std::string("sync to ") + sync_group + ": " + error.message();
      }
    }
    if (!done.try_receive(buffer, received)) return "";
    std::this_thread::sleep_for(2ms);
  }
  return "side B never finished";
}

std::string console_side(const std::function<void()>&) {
  return console_sending({{1, "239.255.0.1"}, {300, "239.255.1.44"}});
}

TEST(MulticastBetweenNamespaces, SacnRunJoinsTheViewedNetAndFollowsIt) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(console_side, monitor_side, 30s);
}

// Universe 40000 (far outside Net 1) goes to 239.255.156.64, 409CFFEF in /proc/net/igmp.
constexpr UniverseId FAR_UNIVERSE = 40000;
constexpr const char* FAR_GROUP_HEX = "409CFFEF";

std::string far_console_side(const std::function<void()>&) { return console_sending({{FAR_UNIVERSE, "239.255.156.64"}}); }

// Side B: a viewer opens on universe 40000 while Net 1 is selected; the run joins its group
// too, and leaves it when joining is switched off, which the viewer is told.
std::string viewer_side(const std::function<void()>& ready) {
  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  std::string failure;
  const auto fail = [&](const std::string& why) {
    if (failure.empty()) failure = why;
  };
  const auto membership = [&] { return engine.group_membership(FAR_UNIVERSE); };
  engine.settings().monitor_net.store(1);
  if (!engine.start_app(NETNS_B_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running(); }, 5000ms)) return "the run did not start";
  if (membership().state != GroupJoin::NotNeeded) fail("a universe no viewer shows reads as wanted");

  host.set_viewer_universes({FAR_UNIVERSE});
  const auto joined = [&] {
    host.fire_timers();  // the run's look at the viewed universes
    return sacn_memberships(FAR_GROUP_HEX) == 1 && membership().state == GroupJoin::Joined;
  };
  if (!host.pump_until(joined, 5000ms)) return "the viewer's universe was not joined";
  ready();
  if (!host.pump_until([&] { return engine.state().last_seen(FAR_UNIVERSE).has_value(); }, 5000ms))
    fail("universe 40000 never arrived");

  engine.settings().join_multicast.store(false);
  const auto left = [&] {
    host.fire_timers();
    return sacn_memberships(FAR_GROUP_HEX) == 0;
  };
  if (!host.pump_until(left, 5000ms)) fail("the group was kept with joining off");
  if (membership() != GroupMembership{GroupJoin::Off, ""}) fail("joining off is not reported");

  engine.settings().join_multicast.store(true);
  host.set_viewer_universes({});
  if (!host.pump_until(left, 5000ms)) fail("the group was kept after the viewer closed");
  engine.stop_app();
  UdpSocket done;
  done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
  return failure;
}

TEST(MulticastBetweenNamespaces, AViewerOutsideTheViewedNetHasItsUniverseJoined) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(far_console_side, viewer_side, 30s);
}

// Side B where the system allows no membership at all: the viewer is told why nothing arrives.
std::string refusing_side(const std::function<void()>& ready) {
  ready();
  {
    // Per namespace; this one is thrown away with the test.
    std::ofstream limit("/proc/sys/net/ipv4/igmp_max_memberships");
    limit << 0;
    if (!limit.flush()) return "cannot set igmp_max_memberships";
  }
  testing::FakeHost host;
  host.set_viewer_universes({FAR_UNIVERSE});
  LumivaneEngine engine(host, testing::quiet_engine_options());
  if (!engine.start_app(NETNS_B_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running(); }, 5000ms)) return "the run did not start";
  GroupMembership seen;
  const bool reported = host.pump_until(
      [&] {
        seen = engine.group_membership(FAR_UNIVERSE);
        return seen.state == GroupJoin::Failed;
      },
      5000ms);
  engine.stop_app();
  UdpSocket done;
  done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
  if (!reported) return "a refused join is not reported";
  if (seen.reason != std::make_error_code(std::errc::no_buffer_space).message()) return "reason: " + seen.reason;
  if (sacn_memberships() != 0) return "joined although the system refused";
  return "";
}

TEST(MulticastBetweenNamespaces, ARefusedJoinIsReportedForTheViewer) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(far_console_side, refusing_side, 30s);
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// Universe 2 (239.255.0.2, 0200FFEF) waits for sync address 7000, whose packets go to
// 239.255.27.88 (581BFFEF): not a universe anyone views.
constexpr const char* UNIVERSE_2_GROUP_HEX = "0200FFEF";
constexpr const char* SYNC_7000_GROUP_HEX = "581BFFEF";

// Side A sends until side B says so, then stays silent until B says it is done: its veth,
// and every membership on the other end with it, goes when its namespace does.
std::string synchronised_console_side(const std::function<void()>&) {
  UdpSocket done = open_listening_socket({*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT}, 1 << 16);
  if (auto failure = console_sending({{2, "239.255.0.2"}}, 7000, "239.255.27.88", &done); !failure.empty())
    return failure;
  std::vector<std::uint8_t> buffer(16);
  ReceivedDatagram received;
  return testing::wait_for([&] { return !done.try_receive(buffer, received); }, 15s) ? "" : "side B never finished";
}

// Side B: the run joins the sync group its data names, so the viewer sees the sync packets
// arrive, and leaves it once no data names it, keeping universe 2's own group.
std::string sync_group_side(const std::function<void()>& ready) {
  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  MonitorState& state = engine.state();
  std::string failure;
  const auto fail = [&](const std::string& why) {
    if (failure.empty()) failure = why;
  };
  engine.settings().monitor_net.store(1);
  if (!engine.start_app(NETNS_B_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running() && sacn_memberships(UNIVERSE_2_GROUP_HEX) == 1; }, 5000ms))
    return "universe 2's group was not joined";
  if (sacn_memberships(SYNC_7000_GROUP_HEX) != 0) fail("sync 7000 joined before any data named it");
  ready();

  const auto sync_arrives = [&] {
    host.fire_timers();  // the run's look at the groups it wants
    const auto detail = state.universe_detail(2);
    return detail && detail->syncs.size() == 1 && detail->syncs[0].address == 7000 && detail->syncs[0].arriving &&
           detail->syncs[0].packets_per_second > 0;
  };
  if (!host.pump_until(sync_arrives, 5000ms)) {
    fail("sync 7000: no sync packets (group joined " + std::to_string(sacn_memberships(SYNC_7000_GROUP_HEX)) + "x)");
  }
  if (sacn_memberships(SYNC_7000_GROUP_HEX) != 1) fail("sync 7000's group is not joined once");
  if (engine.group_membership(7000).state != GroupJoin::Joined) fail("the viewer is not told sync 7000 is joined");

  UdpSocket done;  // the console falls silent: nothing names 7000 any more
  done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
  const auto left = [&] {
    host.fire_timers();
    return sacn_memberships(SYNC_7000_GROUP_HEX) == 0;
  };
  if (!host.pump_until(left, 6000ms)) fail("sync 7000's group was kept after its data stopped");
  if (sacn_memberships(UNIVERSE_2_GROUP_HEX) != 1) fail("universe 2's group went with it");
  engine.stop_app();
  if (!host.pump_until([] { return sacn_memberships() == 0; }, 5000ms)) fail("groups kept after STOP");
  done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
  return failure;
}

TEST(MulticastBetweenNamespaces, TheSyncGroupThatDataNamesIsJoinedAndLeft) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(synchronised_console_side, sync_group_side, 30s);
}

}  // namespace
}  // namespace lumivane
