// SPDX-License-Identifier: Apache-2.0
// The command line's events of a capture dumpcap wrote on a veth between two network
// namespaces: a console's sACN multicast with a sequence jump and a glitch, and its Art-Net.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "events/events_command.h"
#include "network/udp_socket.h"
#include "support/artnet_test_packets.h"
#include "support/capture_tool.h"
#include "support/command_output.h"
#include "support/e131_packet_builder.h"
#include "support/netns_pair.h"
#include "support/temp_folder.h"
#include "wire/sacn_source.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

// Two sides run in separate namespaces and keep in step by UDP datagrams on these ports. Side B
// repeats a probe until its capture file holds it, then lets side A send. A closes its traffic
// with an end mark, and B answers on the done port once dumpcap has stopped. The finished file
// then goes through the events command, whose JSON lines are checked against the incidents built
// into A's frames.
constexpr std::uint16_t PROBE_PORT = 5996;
constexpr std::uint16_t END_PORT = 5997;
constexpr std::uint16_t DONE_PORT = 5998;
constexpr UniverseId UNIVERSE = 7;
constexpr int FRAMES = 60;
constexpr int JUMP_FRAME = 30;    // its sequence number skips four
constexpr int GLITCH_FRAME = 45;  // channel 3 drops to 0 for this frame only

UdpSocket socket_on(const char* address, std::uint16_t port = 0) {
  UdpSocket socket;
  socket.bind({*parse_ipv4(address), port});
  return socket;
}

std::string console_side(const std::function<void()>&) {
  // Bound before anything is sent, so side B's answer finds an open socket however early it comes.
  UdpSocket done = socket_on(NETNS_A_ADDRESS, DONE_PORT);
  UdpSocket console = socket_on(NETNS_A_ADDRESS);
  if (console.set_multicast_interface(*parse_ipv4(NETNS_A_ADDRESS))) return "multicast cannot leave by lv0";
  std::uint8_t sequence = 0;
  for (int f = 0; f < FRAMES; ++f) {
    Bytes levels(512, 0);
    // Index 2 is channel 3, as levels count from 0 and channels from 1.
    levels[2] = f == GLITCH_FRAME ? 0 : 220;
    levels[10] = 100;  // the universe never goes dark
    testing::E131Packet packet;
    packet.source_name = "Console \"FOH\"";
    packet.universe = UNIVERSE;
    // Frames 0 to 29 carry sequences 0 to 29. Frame 30 would carry 30 but carries 34, so 30 to 33
    // are absent: the four missing packets expected below.
    if (f == JUMP_FRAME) sequence = static_cast<std::uint8_t>(sequence + 4);
    packet.sequence = sequence++;
    packet.channels = levels;
    if (console.send_to(packet.build(), {from_host_order(sacn_multicast_group(UNIVERSE)), 5568})) return "sACN not sent";
    if (console.send_to(testing::artdmx_datagram(1, 512, Bytes(512, 9)), {*parse_ipv4(NETNS_B_ADDRESS), 6454}))
      return "Art-Net not sent";
    std::this_thread::sleep_for(23ms);
  }
  // Sent after the last frame, so a file that holds the mark also holds the frames before it.
  UdpSocket mark = socket_on(NETNS_A_ADDRESS);
  (void)mark.send_to(Bytes{'e'}, {*parse_ipv4(NETNS_B_ADDRESS), END_PORT});
  std::array<std::uint8_t, 16> buffer;
  ReceivedDatagram datagram;
  // try_receive gives an error when nothing has come, hence the negation. An empty string means
  // this side succeeded.
  return testing::wait_for([&] { return !done.try_receive(buffer, datagram); }, 30s) ? "" : "no end from side B";
}

// The path is captured by value because the returned function runs after this call has ended.
testing::NetnsSide capture_side(std::string path) {
  return [path](const std::function<void()>& ready) -> std::string {
    testing::CaptureTool dumpcap(path, {"dumpcap", "-i", "lv1", "-f", "udp", "-w", path});
    if (!dumpcap.started()) return "dumpcap did not start";
    UdpSocket probe = socket_on(NETNS_B_ADDRESS);
    if (!testing::probe_until_captured({path}, probe, {*parse_ipv4(NETNS_A_ADDRESS), PROBE_PORT}, 30s))
      return "the probe never reached the capture: " + dumpcap.log();
    ready();
    // The result is kept rather than returned at once, so that even after a timeout dumpcap is
    // stopped and side A is released from its own wait.
    const bool ended = testing::wait_for([&] { return testing::capture_holds(path, END_PORT); }, 30s);
    dumpcap.stop();
    (void)probe.send_to(Bytes{'d'}, {*parse_ipv4(NETNS_A_ADDRESS), DONE_PORT});
    return ended ? "" : "side A's end mark never reached the capture";
  };
}

TEST(DumpcapEvents, TheCommandLineFindsTheIncidentsOfACaptureDumpcapWrote) {
  SKIP_UNLESS_NETNS_PAIR();
  if (testing::output_of("command -v dumpcap").empty()) GTEST_SKIP() << "dumpcap is not installed";
  const testing::TempFolder folder("dumpcap-events");
  const std::string path = folder.file("veth.pcapng");
  testing::expect_netns_pair_runs_clean(console_side, capture_side(path), 60s);
  // Without a complete capture the checks below would only add misleading failures.
  if (HasFailure()) return;

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_EQ(print_capture_events(path, EventsForm::Json, out, err), 0);
  // The command wrote through this same stream, so it must go back to the start before it is read.
  std::rewind(out);
  std::vector<std::string> lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, out)) lines.emplace_back(buffer);
  std::fclose(out);
  std::fclose(err);
  std::string all;
  for (const auto& line : lines) all += line;

  const auto has = [&](const std::string& text) { return all.find(text) != std::string::npos; };
  EXPECT_TRUE(has(R"("kind":"source_appeared","universe":7,"channel":null,"source":{"name":"Console \"FOH\"")")) << all;
  EXPECT_TRUE(has(R"("kind":"source_appeared","universe":1,"channel":null,"source":{"name":"","cid":null,"address":"2.0.0.1")")) << all;
  EXPECT_TRUE(has(R"("kind":"sequence_gap","universe":7)")) << all;
  EXPECT_TRUE(has(R"("detail":"4 packets missing")")) << all;
  EXPECT_TRUE(has(R"("kind":"glitch","universe":7,"channel":3)")) << all;
  EXPECT_TRUE(has(R"("detail":"channel 3: 220 → 0 → 220 within 3 frames")")) << all;
  // One line per event: two sources, one gap, one glitch. A further event, such as a false rate
  // drop, fails here.
  EXPECT_EQ(lines.size(), 4u) << all;
  // The glitch came about 45 frames of 23 ms after the first datagram.
  const std::string& glitch = lines.back();
  // The number after the line's first colon is the time in seconds; stod stops at the comma behind
  // it. Frame 45 is sent after 45 sleeps of at least 23 ms, about 1.04 s, and the upper bound
  // leaves room for a slow machine.
  const double time = std::stod(glitch.substr(glitch.find(":") + 1));
  EXPECT_GT(time, 0.9);
  EXPECT_LT(time, 3.0);
}

}  // namespace
}  // namespace lumivane
