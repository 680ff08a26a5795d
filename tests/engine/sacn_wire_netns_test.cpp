// SPDX-License-Identifier: Apache-2.0
// What the output tools put on the wire in an sACN run, captured on the far side of a veth
// pair and read by Wireshark's dissector: none malformed, every one E1.31, every multicast
// with TTL 1 from the chosen interface.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "quiet_engine_options.h"
#include "network/listening_socket.h"
#include "support/capture_tool.h"
#include "support/command_output.h"
#include "support/netns_pair.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;
using testing::output_of;

constexpr std::uint16_t DONE_PORT = 5999;
// Side A begins only once a probe to this port is in the capture.
constexpr std::uint16_t PROBE_PORT = 5996;

// Side A: an sACN run on 2.0.0.1 with the generator on three synchronised universes, a
// blackout and a highlight, then the generator off and STOP.
std::string tools_side(const std::function<void()>&) {
  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  engine.settings().monitor_net.store(1);
  engine.settings().target_uni.store(1);
  engine.output_settings().ai_amount.store(3);
  engine.output_settings().set_palette_slot(0, Rgb{255, 128, 0});
  engine.output_settings().sacn_sync.store(true);
  engine.output_settings().sacn_sync_address.store(9);
  engine.toggle_ai();
  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::sACN)) return "START refused";
  if (!host.pump_until([&] { return engine.is_running() && engine.sacn_output() != nullptr; }, 5000ms)) {
    return "the run has no sACN output";
  }
  engine.do_uni_blackout(4, NETNS_A_ADDRESS);
  engine.highlight(10, 3, NETNS_A_ADDRESS);
  if (!host.pump_until([&] { return host.count_lines("Blackout: Done.") == 1; }, 5000ms)) return "no blackout";
  host.pump_until([] { return false; }, 3300ms);  // the highlight's flash and closing frames
  engine.toggle_ai();
  engine.stop_app();
  UdpSocket done;
  done.send_to(std::vector<std::uint8_t>{1}, {*parse_ipv4(NETNS_B_ADDRESS), DONE_PORT});
  return "";
}

// Side B: captures port 5568 on its veth until side A is done, then reads the capture.
std::string capture_side(const std::function<void()>& ready) {
  const testing::TempFolder folder("sacn-wire");
  const std::string path = folder.file("veth.pcapng");
  testing::CaptureTool dumpcap(
      path, {"dumpcap", "-q", "-i", "lv1", "-f", "udp port 5568 or udp port " + std::to_string(PROBE_PORT), "-w", path});
  if (!dumpcap.started()) return "dumpcap did not start";
  UdpSocket probe;
  if (!testing::probe_until_captured({path}, probe, {*parse_ipv4(NETNS_A_ADDRESS), PROBE_PORT}, 30s))
    return "dumpcap never captured the probe: " + dumpcap.log();
  UdpSocket done = open_listening_socket({*parse_ipv4(NETNS_B_ADDRESS), DONE_PORT}, 1 << 16);
  ready();
  std::vector<std::uint8_t> buffer(16);
  ReceivedDatagram received;
  const bool finished = !done.receive(buffer, received) && received.size == 1;
  std::this_thread::sleep_for(200ms);  // what is still in flight
  dumpcap.stop();
  if (!finished) return "side A never finished";

  const std::string read = "tshark --enable-heuristic acn -r '" + path + "' ";
  const auto count = [&](const std::string& filter) {
    const std::string lines = output_of(read + "-Y '(" + filter + ") && udp.dstport != " +
                                        std::to_string(PROBE_PORT) + "' 2>/dev/null | wc -l");
    return std::stoi(lines.empty() ? "0" : lines);
  };
  const int all = count("udp");
  std::string failure;
  const auto expect_none = [&](const std::string& filter, const std::string& what) {
    if (const int n = count(filter); n != 0 && failure.empty()) failure = std::to_string(n) + " " + what;
  };
  if (all < 100) return "only " + std::to_string(all) + " datagrams captured";
  expect_none("_ws.malformed || _ws.expert.severity == error", "malformed");
  // Wireshark releases older than E1.31-2016's extended packets leave discovery and
  // synchronisation undissected; every data packet must be E1.31.
  expect_none("!acn && ip.dst != 239.255.250.214 && ip.dst != 239.255.0.9", "data packets not dissected as E1.31");
  expect_none("ip.ttl != 1", "with a TTL other than 1");
  expect_none("ip.src != " + std::string(NETNS_A_ADDRESS), "from elsewhere");
  if (count("ip.dst == 239.255.0.9") == 0 && failure.empty()) failure = "no synchronisation to universe 9's group";
  if (count("ip.dst == 239.255.250.214") == 0 && failure.empty()) failure = "no universe discovery";
  return failure;
}

TEST(SacnOnTheWire, TsharkDissectsEveryDatagramTheToolsSendWithoutAMalformedOne) {
  SKIP_UNLESS_NETNS_PAIR();
  if (output_of("command -v tshark").empty() || output_of("command -v dumpcap").empty()) {
    GTEST_SKIP() << "tshark and dumpcap are not installed";
  }
  testing::expect_netns_pair_runs_clean(tools_side, capture_side, 90s);  // tshark is slow to start under load
}

}  // namespace
}  // namespace lumivane
