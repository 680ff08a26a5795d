// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <mutex>

#include "network/artnet_receiver.h"
#include "network/broadcast_artnet_sender.h"
#include "network/sacn_receiver.h"
#include "support/e131_packet_builder.h"
#include "support/decoding_sink.h"
#include "support/netns_pair.h"
#include "support/received_packets.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

std::string describe(const std::vector<std::string>& heard) {
  std::string text;
  for (const auto& one : heard) text += (text.empty() ? "" : ", ") + one;
  return "[" + text + "]";
}

// What a receiver hands over, as "universe from source", for the test thread to wait on.
struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> frames;

  std::shared_ptr<DatagramSink> callback() {
    return std::make_shared<testing::DecodingSink>(Protocol::ArtNet, [this](const ReceivedPacket& packet) {
      if (!std::holds_alternative<DmxData>(packet.data)) return;
      const std::lock_guard lock(mutex);
      frames.push_back(std::to_string(packet.universe) + " from " + testing::ip_text(packet.source_ip));
      changed.notify_all();
    });
  }
};

// A datagram sent from 2.0.0.1 to the directed broadcast 2.255.255.255 and one sent to the
// limited broadcast 255.255.255.255 both reach a receiver started on 2.0.0.2, once each.
TEST(BroadcastBetweenNamespaces, ArtNetReceiverOnAnInterfaceAddressHearsBothBroadcasts) {
  SKIP_UNLESS_NETNS_PAIR();

  const auto listener = [](const std::function<void()>& ready) -> std::string {
    Heard heard;
    ArtNetReceiverOptions options;
    options.diagnostics = [](const std::string&) {};
    ArtNetReceiver receiver(NETNS_B_ADDRESS, heard.callback(), options);
    if (!receiver.start()) return "the receiver did not start on " + std::string(NETNS_B_ADDRESS);
    ready();
    std::unique_lock lock(heard.mutex);
    heard.changed.wait_for(lock, 5s, [&] { return heard.frames.size() >= 2; });
    heard.changed.wait_for(lock, 300ms, [&] { return heard.frames.size() > 2; });  // a copy would show here
    std::sort(heard.frames.begin(), heard.frames.end());
    const std::vector<std::string> expected = {"11 from 2.0.0.1", "12 from 2.0.0.1"};
    return heard.frames == expected ? "" : "heard " + describe(heard.frames);
  };

  const auto talker = [](const std::function<void()>&) -> std::string {
    UdpSocket socket;
    socket.enable_broadcast();
    socket.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
    const std::vector<std::uint8_t> levels = {1, 2, 3};
    const std::vector<std::pair<UniverseId, const char*>> sends = {{11, "2.255.255.255"},
                                                                   {12, "255.255.255.255"}};
    for (const auto& [universe, target] : sends) {
      const Ipv4Endpoint destination{*parse_ipv4(target), ARTNET_PORT};
      if (auto error = socket.send_to(encode_artdmx(0, universe, levels), destination)) {
        return std::string("send to ") + target + ": " + error.message();
      }
    }
    return "";
  };

  testing::expect_netns_pair_runs_clean(talker, listener);
}

TEST(BroadcastBetweenNamespaces, BroadcastSenderFrameArrivesOnTheOtherSide) {
  SKIP_UNLESS_NETNS_PAIR();

  const auto listener = [](const std::function<void()>& ready) -> std::string {
    testing::UdpCapture capture(ARTNET_PORT, "0.0.0.0");
    ready();
    const auto datagram = capture.next(5s);
    if (!datagram) return "nothing arrived on port 6454";
    const std::vector<std::uint8_t> levels = {255, 128, 0};
    const auto expected = encode_artdmx(1, 300, levels);  // the universe's first datagram
    if (datagram->bytes != std::vector<std::uint8_t>(expected.begin(), expected.end())) {
      return "a datagram of " + std::to_string(datagram->bytes.size()) + " bytes that is not the frame sent";
    }
    if (format_ipv4(datagram->source.address) != NETNS_A_ADDRESS) {
      return "sent from " + format_ipv4(datagram->source.address);
    }
    return "";
  };

  const auto talker = [](const std::function<void()>&) -> std::string {
    BroadcastArtNetSender sender(NETNS_A_ADDRESS);
    if (sender.target_ip() != "2.255.255.255" || sender.target_port() != ARTNET_PORT) {
      return "aimed at " + sender.target_ip() + ":" + std::to_string(sender.target_port());
    }
    sender.send_dmx(300, std::vector<std::uint8_t>{255, 128, 0});
    if (sender.seq(300) != 2) return "the send failed";
    sender.close();
    return "";
  };

  testing::expect_netns_pair_runs_clean(talker, listener);
}

// Another program holds both broadcast addresses on the port without sharing them: the
// receiver still starts and hears what is sent to its own address, and the operator is told
// which broadcasts it cannot hear, one line for each.
TEST(BroadcastBetweenNamespaces, BroadcastListenersThatCannotOpenAreReported) {
  SKIP_UNLESS_NETNS_PAIR();

  const auto listener = [](const std::function<void()>& ready) -> std::string {
    // Plain sockets, without address reuse, take the two broadcast addresses first.
    UdpSocket directed;
    UdpSocket limited;
    directed.bind({*parse_ipv4("2.255.255.255"), ARTNET_PORT});
    limited.bind({Ipv4Address{0xFFFFFFFFu}, ARTNET_PORT});

    Heard heard;
    std::vector<std::string> reported;
    ArtNetReceiverOptions options;
    options.diagnostics = [](const std::string&) {};
    options.failures = [&](const std::string& line) {
      const std::lock_guard lock(heard.mutex);
      reported.push_back(line);
    };
    ArtNetReceiver receiver(NETNS_B_ADDRESS, heard.callback(), options);
    if (!receiver.start()) return "the receiver did not start on " + std::string(NETNS_B_ADDRESS);
    ready();

    std::unique_lock lock(heard.mutex);
    heard.changed.wait_for(lock, 5s, [&] { return !heard.frames.empty(); });
    std::string faults;
    if (heard.frames != std::vector<std::string>{"21 from 2.0.0.1"})
      faults += "heard " + describe(heard.frames) + "; ";
    const std::vector<std::string> expected = {
        "Art-Net receiver could not listen for broadcasts on 2.255.255.255:6454: Address already in use; "
        "only datagrams sent to 2.0.0.2 arrive.",
        "Art-Net receiver could not listen for broadcasts on 255.255.255.255:6454: Address already in use; "
        "only datagrams sent to 2.0.0.2 arrive."};
    if (reported != expected) faults += "reported " + describe(reported);
    return faults;
  };

  const auto talker = [](const std::function<void()>&) -> std::string {
    UdpSocket socket;
    socket.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
    const std::vector<std::uint8_t> levels = {1, 2, 3};
    if (auto error =
            socket.send_to(encode_artdmx(0, 21, levels), {*parse_ipv4(NETNS_B_ADDRESS), ARTNET_PORT})) {
      return "send to " + std::string(NETNS_B_ADDRESS) + ": " + error.message();
    }
    return "";
  };

  testing::expect_netns_pair_runs_clean(talker, listener);
}

// What an sACN receiver hands on, by the universe field of each datagram, and what it read
// but left as a copy another socket reads too.
struct SacnCounts final : DatagramSink {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<UniverseId, int> taken;
  std::uint64_t copies = 0;

  void listening(Protocol, std::uint16_t) override {}
  void take(const Datagram& datagram) override {
    if (datagram.bytes.size() <= SACN_UNIVERSE_OFFSET + 1) return;
    const auto universe = static_cast<UniverseId>(datagram.bytes[SACN_UNIVERSE_OFFSET] << 8 |
                                                  datagram.bytes[SACN_UNIVERSE_OFFSET + 1]);
    const std::lock_guard lock(mutex);
    ++taken[universe];
    changed.notify_all();
  }
  void not_taken(DropReason reason, std::uint64_t datagrams) override {
    const std::lock_guard lock(mutex);
    if (reason == DropReason::SocketCopy || reason == DropReason::UnicastCopy) copies += datagrams;
  }
};

// With 256 groups joined the receiver on 0.0.0.0 holds a dozen group sockets on the sACN
// port beside its own. A directed and a limited broadcast, a unicast and a multicast
// datagram are each handed on once, and (where the socket layer can filter) read once:
// no group socket reads a broadcast only to leave it as a copy.
TEST(BroadcastBetweenNamespaces, SacnReceiverWithManyGroupsReadsEachDatagramOnce) {
  SKIP_UNLESS_NETNS_PAIR();

  const auto listener = [](const std::function<void()>& ready) -> std::string {
    const auto counts = std::make_shared<SacnCounts>();
    SacnReceiverOptions options;
    options.diagnostics = [](const std::string&) {};
    sACNReceiver receiver("0.0.0.0", counts, options);
    std::vector<UniverseId> universes;
    for (UniverseId universe = 1; universe <= 256; ++universe) universes.push_back(universe);
    receiver.join_universes(universes);
    if (!receiver.start()) return "the receiver did not start";
    const auto report = receiver.memberships();
    if (!report || report->joined.size() != 256)
      return "joined " + std::to_string(report ? report->joined.size() : 0) + " groups";
    ready();

    const std::map<UniverseId, int> once = {{11, 1}, {12, 1}, {13, 1}, {14, 1}};
    std::unique_lock lock(counts->mutex);
    counts->changed.wait_for(lock, 5s, [&] { return counts->taken.size() >= once.size(); });
    counts->changed.wait_for(lock, 300ms, [&] { return false; });  // copies would come meanwhile
    std::string faults;
    if (counts->taken != once) {
      faults += "handed on";
      for (const auto& [universe, times] : counts->taken)
        faults += " " + std::to_string(universe) + " x" + std::to_string(times);
      faults += "; ";
    }
    if (socket_fast_path() && counts->copies != 0)
      faults += std::to_string(counts->copies) + " copies read and left";
    return faults;
  };

  const auto talker = [](const std::function<void()>&) -> std::string {
    UdpSocket socket;
    socket.enable_broadcast();
    socket.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
    if (socket.set_multicast_interface(*parse_ipv4(NETNS_A_ADDRESS))) return "no multicast out of the veth";
    const std::vector<std::pair<UniverseId, const char*>> sends = {
        {11, "2.255.255.255"}, {12, "255.255.255.255"}, {13, NETNS_B_ADDRESS}, {14, "239.255.0.14"}};
    for (const auto& [universe, target] : sends) {
      testing::E131Packet packet;
      packet.universe = universe;
      packet.channels = {1, 2, 3};
      if (auto error = socket.send_to(packet.build(), {*parse_ipv4(target), SACN_PORT}))
        return std::string("send to ") + target + ": " + error.message();
    }
    return "";
  };

  testing::expect_netns_pair_runs_clean(talker, listener);
}

// The sockets of this namespace bound to `port` whose receive queue holds something, from
// /proc/net/udp ("local_address" as hex IP:PORT, then "tx_queue:rx_queue" in bytes).
int sockets_with_queued_datagrams(std::uint16_t port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // the heading
  int queued = 0;
  char port_hex[8];
  std::snprintf(port_hex, sizeof port_hex, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    if (!local.ends_with(port_hex)) continue;
    if (queues.substr(queues.find(':') + 1) != "00000000") ++queued;
  }
  return queued;
}

// The system's own view: while the receive thread is held up, broadcasts to a receiver
// with 256 groups joined wait on one socket's queue, not on each of the group sockets.
TEST(BroadcastBetweenNamespaces, SacnBroadcastsAreQueuedOnOneSocketOnly) {
  SKIP_UNLESS_NETNS_PAIR();
  if (!socket_fast_path()) GTEST_SKIP() << "the portable path cannot filter its group sockets";

  const auto listener = [](const std::function<void()>& ready) -> std::string {
    // Holds the receive thread in the first datagram it hands on, until released.
    struct HeldSink final : DatagramSink {
      std::mutex mutex;
      std::condition_variable changed;
      bool holding = false;
      bool released = false;
      void listening(Protocol, std::uint16_t) override {}
      void take(const Datagram&) override {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
      }
      void not_taken(DropReason, std::uint64_t) override {}
    };
    const auto sink = std::make_shared<HeldSink>();
    SacnReceiverOptions options;
    options.diagnostics = [](const std::string&) {};
    sACNReceiver receiver("0.0.0.0", sink, options);
    std::vector<UniverseId> universes;
    for (UniverseId universe = 1; universe <= 256; ++universe) universes.push_back(universe);
    receiver.join_universes(universes);
    if (!receiver.start()) return "the receiver did not start";
    ready();
    std::string fault;
    {
      std::unique_lock lock(sink->mutex);
      if (!sink->changed.wait_for(lock, 5s, [&] { return sink->holding; })) fault = "nothing arrived";
    }
    std::this_thread::sleep_for(500ms);  // the broadcasts after the first are queued meanwhile
    const int queued = sockets_with_queued_datagrams(SACN_PORT);
    if (fault.empty() && queued != 1) fault = std::to_string(queued) + " sockets hold the broadcasts";
    {
      const std::lock_guard lock(sink->mutex);
      sink->released = true;
    }
    sink->changed.notify_all();
    return fault;
  };

  const auto talker = [](const std::function<void()>&) -> std::string {
    UdpSocket socket;
    socket.enable_broadcast();
    socket.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
    testing::E131Packet packet;
    packet.universe = 1;
    for (const char* target : {"2.255.255.255", "2.255.255.255", "255.255.255.255"}) {
      if (auto error = socket.send_to(packet.build(), {*parse_ipv4(target), SACN_PORT}))
        return std::string("send to ") + target + ": " + error.message();
      std::this_thread::sleep_for(100ms);  // the first holds the receive thread before the next comes
    }
    return "";
  };

  testing::expect_netns_pair_runs_clean(talker, listener);
}

}  // namespace
}  // namespace lumivane
