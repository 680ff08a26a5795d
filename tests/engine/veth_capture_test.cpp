// SPDX-License-Identifier: Apache-2.0
// Captures made by dumpcap and tshark on a veth between two network namespaces, as a technician makes
// them on a show network: a console's Art-Net (unicast and broadcast) and sACN (multicast)
// captured as pcapng and as classic pcap, then replayed into the monitor; and a capture sent
// back onto the network by NetworkReplay, read at the far end by dumpcap and tshark.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_file_reader.h"
#include "engine/network_replay.h"
#include "engine_fixture.h"
#include "support/artnet_test_packets.h"
#include "support/capture_builder.h"
#include "support/capture_tool.h"
#include "support/command_output.h"
#include "support/e131_packet_builder.h"
#include "support/hex_text.h"
#include "support/netns_pair.h"
#include "support/temp_folder.h"
#include "wire/sacn_source.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;
using testing::hex_of;
using testing::wait_for;

constexpr std::uint16_t ARTNET = 6454;
constexpr std::uint16_t SACN = 5568;
// Side B's probe, sent until the capture holds it: only then may side A send.
constexpr std::uint16_t PROBE_PORT = 5996;
// Side A's last datagram: once the capture holds it, it holds everything A sent.
constexpr std::uint16_t END_PORT = 5997;
// Side B tells side A here that the capture is complete, so A's end of the veth stays
// until then.
constexpr std::uint16_t DONE_PORT = 5998;
constexpr const char* SUBNET_BROADCAST = "2.255.255.255";
constexpr UniverseId MULTICAST_UNIVERSE = 7;

// A capture file side B makes of every UDP datagram on its veth, and the tool that writes it.
struct CaptureOutput {
  std::string path;
  std::vector<std::string> command;
};

// dumpcap writes pcapng; tshark is asked for classic pcap.
std::vector<CaptureOutput> capture_outputs(const testing::TempFolder& folder) {
  const std::string pcapng = folder.file("veth.pcapng");
  const std::string pcap = folder.file("veth.pcap");
  return {{pcapng, {"dumpcap", "-i", "lv1", "-f", "udp", "-w", pcapng}},
          {pcap, {"tshark", "-i", "lv1", "-f", "udp", "-F", "pcap", "-w", pcap}}};
}

UdpSocket socket_on(const char* address, std::uint16_t port = 0) {
  UdpSocket socket;
  socket.bind({*parse_ipv4(address), port});
  return socket;
}

bool received_on(UdpSocket& socket) {
  std::array<std::uint8_t, 16> buffer;
  ReceivedDatagram datagram;
  return !socket.try_receive(buffer, datagram);
}

// Side B: the capture tools on lv1 until side A's end mark is in every file. Side A is let
// go only after a probe of B's own has reached every file: a tool that has printed
// "Capturing on" may still miss the first datagrams.
testing::NetnsSide capture_side(std::vector<CaptureOutput> outputs) {
  return [outputs](const std::function<void()>& ready) -> std::string {
    std::vector<std::unique_ptr<testing::CaptureTool>> captures;
    std::vector<std::string> paths;
    for (const CaptureOutput& output : outputs) {
      captures.push_back(std::make_unique<testing::CaptureTool>(output.path, output.command));
      if (!captures.back()->started()) return output.command.front() + " did not start";
      paths.push_back(output.path);
    }
    const auto all_hold = [&](std::uint16_t port) {
      return std::ranges::all_of(paths, [&](const std::string& path) { return testing::capture_holds(path, port); });
    };
    UdpSocket probe = socket_on(NETNS_B_ADDRESS);
    if (!testing::probe_until_captured(paths, probe, {*parse_ipv4(NETNS_A_ADDRESS), PROBE_PORT}, 30s))
      return "the probe never reached the capture files: " + captures.front()->log() + captures.back()->log();
    ready();
    const bool ended = wait_for([&] { return all_hold(END_PORT); }, 30s);
    for (auto& capture : captures) capture->stop();
    (void)probe.send_to(Bytes{'d'}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
    return ended ? "" : "side A's end mark never reached the capture files";
  };
}

// Side A's last words: the end mark, then a wait until side B's capture is complete.
std::string end_and_wait(UdpSocket& done) {
  UdpSocket mark = socket_on(NETNS_A_ADDRESS);
  (void)mark.send_to(Bytes{'e'}, {*parse_ipv4(NETNS_B_ADDRESS), END_PORT});
  return wait_for([&] { return received_on(done); }, 30s) ? "" : "side B never finished its capture";
}

Bytes artdmx(UniverseId universe, const Bytes& levels) {
  return testing::artdmx_datagram(universe, static_cast<std::uint16_t>(levels.size()), levels);
}

Bytes e131(UniverseId universe, std::uint8_t sequence, const Bytes& levels) {
  testing::E131Packet packet;
  packet.universe = universe;
  packet.sequence = sequence;
  packet.channels = levels;
  return packet.build();
}

// The levels of universe `universe` in the console's step `step`: every step and every
// universe different, so the monitor's last frame tells which datagram it came from.
Bytes levels_of(UniverseId universe, int step) {
  Bytes levels(512);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = static_cast<std::uint8_t>(i * (universe + 2) + static_cast<std::size_t>(step) * 31);
  return levels;
}

constexpr int STEPS = 5;

// What the console sends, step by step: universe 1 unicast to side B, universe 2 broadcast
// on the veth's subnet, sACN universe 7 to its multicast group.
struct ConsoleDatagram {
  Ipv4Endpoint destination;
  Bytes payload;
};
std::vector<ConsoleDatagram> console_traffic() {
  std::vector<ConsoleDatagram> traffic;
  for (int step = 0; step < STEPS; ++step) {
    traffic.push_back({{*parse_ipv4(NETNS_B_ADDRESS), ARTNET}, artdmx(1, levels_of(1, step))});
    traffic.push_back({{*parse_ipv4(SUBNET_BROADCAST), ARTNET}, artdmx(2, levels_of(2, step))});
    traffic.push_back({{from_host_order(sacn_multicast_group(MULTICAST_UNIVERSE)), SACN},
                       e131(MULTICAST_UNIVERSE, static_cast<std::uint8_t>(step), levels_of(MULTICAST_UNIVERSE, step))});
  }
  return traffic;
}

// Side A: the console on 2.0.0.1.
std::string console_side(const std::function<void()>&) {
  UdpSocket done = socket_on(NETNS_A_ADDRESS, DONE_PORT);
  UdpSocket console = socket_on(NETNS_A_ADDRESS);
  console.enable_broadcast();
  if (console.set_multicast_interface(*parse_ipv4(NETNS_A_ADDRESS))) return "multicast cannot leave by lv0";
  for (const ConsoleDatagram& datagram : console_traffic()) {
    if (const auto error = console.send_to(datagram.payload, datagram.destination))
      return "cannot send to " + format_ipv4(datagram.destination.address) + ": " + error.message();
  }
  return end_and_wait(done);
}

bool capture_tools_installed() {
  return !testing::output_of("command -v dumpcap").empty() && !testing::output_of("command -v tshark").empty();
}

#define SKIP_UNLESS_CAPTURE_TOOLS()                                                     \
  do {                                                                                  \
    SKIP_UNLESS_NETNS_PAIR();                                                           \
    if (!capture_tools_installed()) GTEST_SKIP() << "dumpcap and tshark are not installed"; \
  } while (0)

std::uint32_t first_word(const std::string& path) {
  std::uint32_t word = 0;
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(&word), sizeof word);
  return word;
}

TEST(VethCapture, WrittenByDumpcapAndTsharkReplaysIntoTheMonitorWithEveryUniverseAtItsLastLevels) {
  SKIP_UNLESS_CAPTURE_TOOLS();
  const testing::TempFolder folder("veth-capture");
  const std::vector<CaptureOutput> outputs = capture_outputs(folder);
  testing::expect_netns_pair_runs_clean(console_side, capture_side(outputs), 60s);
  if (HasFailure()) return;

  // The first four bytes as read on this little-endian machine: a pcapng Section Header
  // Block, a classic pcap header in microseconds.
  const std::vector<std::uint32_t> magic{0x0A0D0D0A, 0xA1B2C3D4};
  const std::vector<ConsoleDatagram> sent = console_traffic();
  for (std::size_t f = 0; f < outputs.size(); ++f) {
    const std::string& path = outputs[f].path;
    SCOPED_TRACE(path);
    EXPECT_EQ(first_word(path), magic[f]);

    // What the file holds, in the order sent, from the console's address, Ethernet-framed.
    auto opened = CaptureFileReader::open(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFileReader>>(opened)) << std::get<std::string>(opened);
    CaptureFileReader& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
    EXPECT_EQ(reader.link_type(), LinkType::Ethernet);
    std::size_t index = 0;
    while (const auto datagram = reader.next()) {
      ASSERT_LT(index, sent.size());
      SCOPED_TRACE(index);
      EXPECT_EQ(datagram->endpoints.source_ip, host_order(*parse_ipv4(NETNS_A_ADDRESS)));
      EXPECT_EQ(datagram->endpoints.destination_ip, host_order(sent[index].destination.address));
      EXPECT_EQ(datagram->endpoints.destination_port, sent[index].destination.port);
      EXPECT_EQ(Bytes(datagram->payload.begin(), datagram->payload.end()), sent[index].payload);
      ++index;
    }
    EXPECT_EQ(index, sent.size());
    EXPECT_FALSE(reader.damage()) << *reader.damage();

    // Into the monitor, as fast as possible, on the lighting ports the console used.
    testing::Wire wire;
    wire.artnet_port = ARTNET;
    wire.sacn_port = SACN;
    testing::FakeHost host;
    host.set_link_target({"127.0.0.1", std::to_string(wire.link.port())});
    LumivaneEngine engine(host, wire.options());
    ASSERT_EQ(engine.replay_capture(path), std::nullopt);
    engine.capture_player()->set_fastest(true);
    ASSERT_TRUE(host.pump_until([&] { return engine.capture_player()->status().at_end; }, 20s));
    EXPECT_EQ(engine.capture_player()->status().datagrams, sent.size());
    for (const UniverseId universe : {UniverseId{1}, UniverseId{2}, MULTICAST_UNIVERSE}) {
      SCOPED_TRACE(universe);
      const auto frame = engine.state().cached_frame(universe);
      ASSERT_TRUE(frame);
      EXPECT_EQ(Bytes(frame->values().begin(), frame->values().end()), levels_of(universe, STEPS - 1));
    }
    for (const UniverseId other : {UniverseId{0}, UniverseId{3}, UniverseId{8}})
      EXPECT_FALSE(engine.state().cached_frame(other)) << other;
    engine.stop_app();
  }
}

// Side A: the capture sent out of lv0 twice, to the captured destinations, then all to
// side B's address.
testing::NetnsSide replay_side(std::string capture, std::uint64_t lighting_datagrams) {
  return [capture, lighting_datagrams](const std::function<void()>&) -> std::string {
    UdpSocket done = socket_on(NETNS_A_ADDRESS, DONE_PORT);
    const Ipv4Address lv0 = *parse_ipv4(NETNS_A_ADDRESS);
    for (const NetworkReplayTarget& target :
         {NetworkReplayTarget{lv0, std::nullopt}, NetworkReplayTarget{lv0, *parse_ipv4(NETNS_B_ADDRESS)}}) {
      auto started = NetworkReplay::start(capture, target, CaptureFileReader::lighting_ports(), {});
      if (auto* why = std::get_if<std::string>(&started)) return "replay refused: " + *why;
      NetworkReplay& replay = *std::get<std::unique_ptr<NetworkReplay>>(started);
      replay.player().set_fastest(true);
      if (!wait_for([&] { return replay.player().status().at_end; }, 20s)) return "the replay never ended";
      replay.stop();
      if (replay.sent() != lighting_datagrams || replay.failed() != 0)
        return "sent " + std::to_string(replay.sent()) + ", failed " + std::to_string(replay.failed());
    }
    return end_and_wait(done);
  };
}

TEST(VethCapture, SentOntoTheNetworkArrivesWhereCapturedMulticastOnlyAsCapturedWithOneHop) {
  SKIP_UNLESS_CAPTURE_TOOLS();
  const testing::TempFolder folder("veth-replay");
  // Captured on the show network from another console, 2.0.0.9.
  constexpr std::uint32_t CONSOLE = 0x02000009;
  constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;
  const std::map<std::string, Bytes> payloads{
      {"multicast", e131(MULTICAST_UNIVERSE, 0, levels_of(MULTICAST_UNIVERSE, 0))},
      {"subnet broadcast", artdmx(1, levels_of(1, 0))},
      {"unicast", artdmx(2, levels_of(2, 0))},
      {"limited broadcast", artdmx(3, levels_of(3, 0))},
  };
  const std::string capture = folder.file("show.pcapng");
  const auto to = [](const char* address) { return host_order(*parse_ipv4(address)); };
  testing::write_bytes(
      capture,
      testing::pcapng_bytes({
          {START_NS, {CONSOLE, sacn_multicast_group(MULTICAST_UNIVERSE), 50000, SACN}, payloads.at("multicast")},
          {START_NS + 1'000'000, {CONSOLE, to(SUBNET_BROADCAST), ARTNET, ARTNET}, payloads.at("subnet broadcast")},
          {START_NS + 2'000'000, {CONSOLE, to(NETNS_B_ADDRESS), ARTNET, ARTNET}, payloads.at("unicast")},
          {START_NS + 3'000'000, {CONSOLE, to("255.255.255.255"), ARTNET, ARTNET}, payloads.at("limited broadcast")},
          {START_NS + 4'000'000, {CONSOLE, to(NETNS_B_ADDRESS), 50000, 53}, Bytes{1, 2}},  // not lighting: not sent
      }));
  const CaptureOutput far_end = capture_outputs(folder).front();
  testing::expect_netns_pair_runs_clean(replay_side(capture, 4), capture_side({far_end}), 60s);
  if (HasFailure()) return;

  // As tshark reads side B's capture: source, destination, port, time-to-live, and which
  // datagram's payload.
  std::map<std::string, std::string> names;
  for (const auto& [name, payload] : payloads) names[hex_of(payload)] = name;
  std::istringstream lines(testing::output_of(
      "tshark -r '" + far_end.path + "' -Y 'udp.dstport == " + std::to_string(ARTNET) + " || udp.dstport == " +
      std::to_string(SACN) + "' -T fields -E separator=, -e ip.src -e ip.dst -e udp.dstport -e ip.ttl -e udp.payload "
      "2>/dev/null"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.rfind(',');
    const auto name = names.find(line.substr(comma + 1));
    rows.push_back(line.substr(0, comma + 1) + (name == names.end() ? "other" : name->second));
  }
  // The namespace's default time-to-live, 64, for all but multicast.
  const std::vector<std::string> expected{
      "2.0.0.1,239.255.0.7,5568,1,multicast",
      "2.0.0.1,2.255.255.255,6454,64,subnet broadcast",
      "2.0.0.1,2.0.0.2,6454,64,unicast",
      "2.0.0.1,255.255.255.255,6454,64,limited broadcast",
      // Rewritten: every datagram to the one address, each to its own port.
      "2.0.0.1,2.0.0.2,5568,64,multicast",
      "2.0.0.1,2.0.0.2,6454,64,subnet broadcast",
      "2.0.0.1,2.0.0.2,6454,64,unicast",
      "2.0.0.1,2.0.0.2,6454,64,limited broadcast",
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace lumivane
