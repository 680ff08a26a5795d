// SPDX-License-Identifier: Apache-2.0
// A hold between two network namespaces joined by a veth pair: a console on one side, the
// program on the other takes a snapshot of the console's universe and holds it above it.
// What arrives is read by tshark on the console's veth, independently of this program's
// decoder: the held levels byte for byte, the priority, the three terminating packets, and
// not one malformed datagram.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "network/listening_socket.h"
#include "quiet_engine_options.h"
#include "support/command_output.h"
#include "support/e131_packet_builder.h"
#include "support/hex_text.h"
#include "support/netns_pair.h"
#include "support/temp_folder.h"
#include "wire/sacn_source.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;
using testing::output_of;
using testing::hex_of;
using testing::wait_for;

// Side B tells side A here that it has heard enough of the hold, and later that its capture
// is complete; it marks the end of its capture with a datagram to the other port, and
// knows the capture has begun when a probe to the third is in it.
constexpr std::uint16_t ENOUGH_PORT = 5998;
constexpr std::uint16_t END_OF_CAPTURE_PORT = 5997;
constexpr std::uint16_t PROBE_PORT = 5996;
constexpr std::uint8_t HOLD_PRIORITY = 150;

std::vector<std::uint8_t> console_levels() {
  std::vector<std::uint8_t> levels(512);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return levels;
}

// Whether a process runs: an ended one the shell left unreaped reads as a zombie.
bool process_runs(pid_t pid) {
  const std::string stat = output_of("cat /proc/" + std::to_string(pid) + "/stat 2>/dev/null");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Side A: the program on 2.0.0.1 in sACN mode. It snapshots universe 1 once the console's
// levels are there, holds it at priority 150 until side B has heard enough, then releases.
std::string program_side(const std::function<void()>&) {
  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  MonitorState& state = engine.state();
  UdpSocket enough = open_listening_socket({*parse_ipv4(NETNS_A_ADDRESS), ENOUGH_PORT}, 1 << 16);
  engine.settings().monitor_net.store(1);
  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running() && state.cached_frame(1).has_value(); }, 10000ms))
    return "the console's universe 1 never arrived";

  const SnapshotUniverses chosen = snapshot_universes({SnapshotScope::Range, std::nullopt, "1"}, {});
  const LevelSnapshot snapshot = take_snapshot(std::get<std::vector<UniverseId>>(chosen),
                                               [&](UniverseId u) { return state.cached_frame(u); });
  if (snapshot.universes.size() != 1 || snapshot.universes[0].levels != DmxFrame(console_levels()))
    return "the snapshot is not the console's levels";
  if (const auto refusal = engine.hold(snapshot, HOLD_PRIORITY, NETNS_A_ADDRESS)) return "hold refused: " + *refusal;

  // The hold's own packets come back to this monitor too; only the console counts.
  std::string failure;
  const std::vector<HoldMark> same = {{1, HoldComparison::Same}};
  if (!host.pump_until([&] { return engine.hold_board().marks().universes == same; }, 5000ms))
    failure = "the console was not found the same as the snapshot";
  std::vector<std::uint8_t> buffer(16);
  ReceivedDatagram received;
  if (!host.pump_until([&] { return !enough.try_receive(buffer, received); }, 15000ms) && failure.empty())
    failure = "side B never heard enough of the hold";
  engine.release_hold();
  if (!host.pump_until([&] { return !engine.hold_board().holding(); }, 5000ms) && failure.empty())
    failure = "the hold did not end on release";
  engine.stop_app();
  // This namespace, and the veth with it, stays until side B's capture is complete.
  if (!wait_for([&] { return !enough.try_receive(buffer, received); }, 20000ms) && failure.empty())
    failure = "side B never finished its capture";
  return failure;
}

// Side B: a console on 2.0.0.2 sending universe 1 at priority 100, and tshark on its veth.
std::string console_side(const std::function<void()>& ready) {
  const testing::TempFolder temp("hold");
  const std::string folder = temp.path().string();
  const std::string capture = folder + "/veth.pcapng";
  const std::string fields = folder + "/fields.csv";
  // Writes the capture and, a line per datagram as it comes (-l -P), the fields read below:
  // source, destination port, universe, priority, Stream_Terminated and the UDP payload.
  const std::string pid_text = output_of(
      "tshark -i lv1 -l -P -w '" + capture + "' --enable-heuristic acn -o acn.dmx_enable:TRUE -T fields "
      "-E separator=, -E occurrence=f -e ip.src -e udp.dstport -e acn.dmx.universe -e acn.dmx.priority -e acn.dmx.option_s "
      "-e udp.payload >'" + fields + "' 2>'" + folder + "/tshark.log' & echo $!");
  const pid_t tshark = static_cast<pid_t>(std::stol(pid_text.empty() ? "0" : pid_text));
  if (tshark <= 0) return "tshark did not start";
  const auto stop_capture = [&] {
    ::kill(tshark, SIGINT);
    wait_for([&] { return !process_runs(tshark); }, 10000ms);
  };
  // tshark loads every dissector before it captures: seconds, and more on a busy machine.
  if (!wait_for([&] { return output_of("cat '" + folder + "/tshark.log'").find("Capturing on") != std::string::npos; },
                30000ms)) {
    stop_capture();
    return "tshark never began capturing";
  }

  const Ipv4Address local = *parse_ipv4(NETNS_B_ADDRESS);
  UdpSocket console;
  console.bind({local, 0});
  in_addr out{};
  out.s_addr = local.network_order;
  ::setsockopt(console.native_handle(), IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
  UdpSocket listener;
  listener.enable_address_reuse();
  listener.bind({Ipv4Address{}, SACN_PORT});
  if (listener.join_group(from_host_order(sacn_multicast_group(1)), local)) return "cannot join universe 1";
  // tshark says it captures a moment before it does: the console begins, and side A with
  // it, only once a probe of its own is in the capture.
  const std::string probe_mark = "," + std::to_string(PROBE_PORT) + ",";
  if (!wait_for(
          [&] {
            console.send_to(std::vector<std::uint8_t>{0}, {*parse_ipv4(NETNS_A_ADDRESS), PROBE_PORT});
            return output_of("cat '" + fields + "'").find(probe_mark) != std::string::npos;
          },
          10000ms)) {
    stop_capture();
    return "tshark never captured the probe";
  }
  ready();

  testing::E131Packet packet;
  packet.universe = 1;
  packet.channels = console_levels();
  int held = 0, terminated = 0;
  bool told = false;
  std::vector<std::uint8_t> buffer(2048);
  const auto deadline = std::chrono::steady_clock::now() + 25s;
  while (terminated < SACN_TERMINATION_PACKETS && std::chrono::steady_clock::now() < deadline) {
    console.send_to(packet.build(), {from_host_order(sacn_multicast_group(1)), SACN_PORT});
    ++packet.sequence;
    ReceivedDatagram datagram;
    while (!listener.try_receive(buffer, datagram)) {
      const SacnPacket decoded = decode_sacn({buffer.data(), datagram.size});
      const auto* data = std::get_if<SacnDataPacket>(&decoded);
      if (!data || data->cid == packet.cid) continue;
      (data->terminated() ? terminated : held) += 1;
    }
    if (held >= 5 && !told) {
      console.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_A_ADDRESS), ENOUGH_PORT});
      told = true;
    }
    std::this_thread::sleep_for(20ms);
  }
  // A datagram of its own after everything else, so the capture is known to hold it all.
  console.send_to(std::vector<std::uint8_t>{2}, {*parse_ipv4(NETNS_A_ADDRESS), END_OF_CAPTURE_PORT});
  const std::string end_mark = "," + std::to_string(END_OF_CAPTURE_PORT) + ",";
  wait_for([&] { return output_of("cat '" + fields + "'").find(end_mark) != std::string::npos; }, 10000ms);
  stop_capture();
  console.send_to(std::vector<std::uint8_t>{3}, {*parse_ipv4(NETNS_A_ADDRESS), ENOUGH_PORT});  // side A may go
  if (terminated < SACN_TERMINATION_PACKETS) return "the hold was never terminated";

  const std::string levels_hex = "00" + hex_of(console_levels());  // the START code, then the levels
  int levels_seen = 0, terminations_seen = 0;
  std::istringstream lines(output_of("cat '" + fields + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    std::string source, port, universe, priority, stream_terminated, payload;
    std::getline(cells, source, ',');
    std::getline(cells, port, ',');
    std::getline(cells, universe, ',');
    if (source != NETNS_A_ADDRESS || universe.empty()) continue;  // the console's, discovery, the marks
    std::getline(cells, priority, ',');
    std::getline(cells, stream_terminated, ',');
    std::getline(cells, payload, ',');
    if (universe != "1" || priority != std::to_string(HOLD_PRIORITY)) return "tshark read: " + line.substr(0, 40);
    if (stream_terminated == "1" || stream_terminated == "True") {
      ++terminations_seen;
    } else if (payload.ends_with(levels_hex)) {
      ++levels_seen;
    } else {
      return "held levels that are not the snapshot's";
    }
  }
  if (levels_seen < 5 || terminations_seen != SACN_TERMINATION_PACKETS) {
    return "tshark saw " + std::to_string(levels_seen) + " held packets and " + std::to_string(terminations_seen) +
           " terminating ones";
  }
  // Without the streaming DMX setting, whose display calls a short packet malformed.
  const std::string malformed = output_of("tshark --enable-heuristic acn -r '" + capture +
                                          "' -Y '_ws.malformed || _ws.expert.severity >= \"error\"' 2>/dev/null");
  if (!malformed.empty()) return "tshark found malformed datagrams: " + malformed.substr(0, 200);
  return "";
}

TEST(HoldBetweenNamespaces, TheHeldLevelsArriveExactlyAtTheirPriorityAndEndWithThreeTerminations) {
  SKIP_UNLESS_NETNS_PAIR();
  if (output_of("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  testing::expect_netns_pair_runs_clean(program_side, console_side, 90s);
}

}  // namespace
}  // namespace lumivane
