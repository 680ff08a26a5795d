// SPDX-License-Identifier: Apache-2.0
#include "network/artnet_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "support/decoding_sink.h"
#include "support/peer_fixtures.h"
#include "support/received_packets.h"
#include "support/udp_capture.h"
#include "support/wine.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::peer_packet;
using testing::send_to_loopback;
using testing::UdpCapture;

struct Delivered {
  UniverseId universe;
  PacketData data;
  std::string source;
};

// Collects what a receiver hands over, and the diagnostic lines it prints.
class Recorder {
 public:
  // What the receiver hands over, decoded as the intake decodes it.
  std::shared_ptr<DatagramSink> callback() { return std::make_shared<testing::DecodingSink>(Protocol::ArtNet, deliver()); }
  std::function<void(const ReceivedPacket&)> deliver() {
    return [this](const ReceivedPacket& packet) {
      const std::lock_guard lock(mutex_);
      if (const auto* reason = std::get_if<DropReason>(&packet.data)) {
        refusals_.push_back(*reason);
      } else {
        packets_.push_back({packet.universe, packet.data, testing::ip_text(packet.source_ip)});
      }
      changed_.notify_all();
    };
  }
  DiagnosticSink diagnostics() {
    return [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    };
  }
  bool wait_for_packets(std::size_t count, std::chrono::milliseconds timeout = 2000ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
  }
  std::vector<Delivered> packets() {
    const std::lock_guard lock(mutex_);
    return packets_;
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<DropReason> refusals() {
    const std::lock_guard lock(mutex_);
    return refusals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Delivered> packets_;
  std::vector<DropReason> refusals_;
  std::vector<std::string> lines_;
};

ArtNetReceiverOptions test_options(Recorder& recorder, std::uint16_t poll_port = 9) {
  ArtNetReceiverOptions options;
  options.port = 0;  // an ephemeral port, so tests never meet each other
  options.poll_target = {*parse_ipv4("127.0.0.1"), poll_port};
  options.diagnostics = recorder.diagnostics();
  return options;
}

TEST(ArtNetReceiver, HandsOverArtDmxPollsAndPollRepliesFromLoopback) {
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder));
  ASSERT_TRUE(receiver.start());
  const auto port = *receiver.listening_port();

  send_to_loopback(port, peer_packet("artpoll_talktome02"));
  send_to_loopback(port, peer_packet("artdmx_len4_255_128_0"));
  send_to_loopback(port, peer_packet("artpollreply_oem0431"));
  ASSERT_TRUE(recorder.wait_for_packets(3));

  const auto packets = recorder.packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(std::get<ArtPollInfo>(packets[0].data), (ArtPollInfo{0x02, 0x00})) << "a poll, understood";
  EXPECT_EQ(std::get<DmxData>(packets[1].data).protocol, Protocol::ArtNet);
  EXPECT_EQ(packets[1].universe, 3);
  EXPECT_EQ(std::get<DmxData>(packets[1].data).frame, DmxFrame(std::vector<std::uint8_t>{255, 128, 0, 0}));
  EXPECT_EQ(packets[1].source, "127.0.0.1");
  EXPECT_EQ(packets[2].universe, 0);
  EXPECT_EQ(std::get<PollReplyInfo>(packets[2].data).oem, "0x0431");
  EXPECT_TRUE(recorder.refusals().empty()) << "nothing refused";
  EXPECT_EQ(recorder.lines(), std::vector<std::string>{"[ArtNet] Listening on 127.0.0.1:" + std::to_string(port)})
      << "the port the system chose, not the 0 asked for";
}

TEST(ArtNetReceiver, ListeningLineNamesTheArtNetPort) {
  // Binding the real port is safe here: nothing is sent.
  Recorder recorder;
  ArtNetReceiverOptions options;
  options.diagnostics = recorder.diagnostics();
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), options);
  ASSERT_TRUE(receiver.start());
  receiver.stop();
  for (int i = 0; i < 200 && recorder.lines().empty(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(recorder.lines(), std::vector<std::string>{"[ArtNet] Listening on 127.0.0.1:6454"});
}

TEST(ArtNetReceiver, RefusesOversizedDatagramsAsTooLongAndSurvivesAThrowingSink) {
  Recorder recorder;
  int calls = 0;
  auto throwing_then_recording = [&, record = recorder.deliver()](const ReceivedPacket& packet) {
    if (++calls == 1) throw std::runtime_error("a callback that fails");
    record(packet);
  };
  ArtNetReceiver receiver("127.0.0.1", std::make_shared<testing::DecodingSink>(Protocol::ArtNet, throwing_then_recording),
                          test_options(recorder));
  ASSERT_TRUE(receiver.start());
  const auto port = *receiver.listening_port();

  send_to_loopback(port, peer_packet("artdmx_530_ramp"));  // its callback throws
  std::vector<std::uint8_t> huge = peer_packet("artdmx_530_ramp");
  huge.resize(5000, 0xAB);  // longer than the read buffer
  huge[16] = 0x13;          // Length 5000, BE
  huge[17] = 0x88;
  send_to_loopback(port, huge);
  send_to_loopback(port, peer_packet("artdmx_len4_255_128_0"));
  ASSERT_TRUE(recorder.wait_for_packets(1));
  EXPECT_EQ(recorder.refusals(), std::vector<DropReason>{DropReason::TooLong})
      << "cut to the read buffer, and not read cut short";
  EXPECT_EQ(std::get<DmxData>(recorder.packets()[0].data).frame.size(), 4u);
}

TEST(ArtNetReceiver, NothingIsHandedOverAfterStop) {
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder));
  ASSERT_TRUE(receiver.start());
  const auto port = *receiver.listening_port();
  receiver.stop();
  EXPECT_FALSE(receiver.running());
  send_to_loopback(port, peer_packet("artdmx_len4_255_128_0"));
  EXPECT_FALSE(recorder.wait_for_packets(1, 200ms));
  receiver.stop();  // a second stop does nothing harmful
}

TEST(ArtNetReceiver, StartWhileRunningChangesNothing) {
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder));
  ASSERT_TRUE(receiver.start());
  const auto port = receiver.listening_port();
  EXPECT_TRUE(receiver.start());
  EXPECT_EQ(receiver.listening_port(), port);
}

TEST(ArtNetReceiver, BindErrorOnAnAddressTheMachineDoesNotHave) {
  SKIP_UNDER_WINE("wine binds a socket to an address the machine does not have");
  Recorder recorder;
  ArtNetReceiver receiver("192.0.2.1", recorder.callback(), test_options(recorder));
  EXPECT_FALSE(receiver.start());
  EXPECT_FALSE(receiver.running());
  EXPECT_EQ(recorder.lines(),
            std::vector<std::string>{"[ArtNet] Bind Error: Cannot assign requested address"});
  receiver.send_poll();  // the poll socket was never opened: nothing happens
  EXPECT_EQ(recorder.lines().size(), 1u);
  receiver.stop();
}

TEST(ArtNetReceiver, NeverStartedReceiverNeitherPollsNorMindsStop) {
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder));
  receiver.send_poll();
  receiver.stop();
  receiver.stop();
  EXPECT_TRUE(recorder.lines().empty());
}

// Art-Net uses port 6454 at both ends, and many nodes answer a poll to its source port:
// the poll leaves from the listening socket, so that answer arrives like one to the port.
TEST(ArtNetReceiver, SendPollLeavesFromTheListeningPortWhereRepliesArrive) {
  UdpCapture node;
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder, node.port()));
  ASSERT_TRUE(receiver.start());
  receiver.send_poll();
  const auto poll = node.next();
  ASSERT_TRUE(poll.has_value());
  EXPECT_EQ(poll->bytes, testing::from_hex("4172742d4e6574000020000e0000"));
  EXPECT_EQ(poll->source.port, *receiver.listening_port());

  UdpSocket answer;
  ASSERT_FALSE(answer.send_to(peer_packet("artpollreply_oem0431"), poll->source));
  ASSERT_TRUE(recorder.wait_for_packets(1));
  const auto packets = recorder.packets();
  EXPECT_EQ(std::get<PollReplyInfo>(packets[0].data).oem, "0x0431");
}

// The run's ArtDmx can leave from the same port, through another descriptor of the
// listening socket; none is offered before start or after stop.
TEST(ArtNetReceiver, SharesItsListeningSocketForSendingOnlyWhileRunning) {
  UdpCapture node;
  Recorder recorder;
  ArtNetReceiver receiver("127.0.0.1", recorder.callback(), test_options(recorder));
  EXPECT_FALSE(receiver.share_listener().has_value());
  ASSERT_TRUE(receiver.start());
  auto shared = receiver.share_listener();
  ASSERT_TRUE(shared.has_value());
  ASSERT_FALSE(shared->send_to(std::vector<std::uint8_t>{1, 2, 3}, {*parse_ipv4("127.0.0.1"), node.port()}));
  const auto sent = node.next();
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->source.port, *receiver.listening_port());
  receiver.stop();
  EXPECT_FALSE(receiver.share_listener().has_value());
}

TEST(ArtNetReceiver, PollErrorWhenTheBroadcastCannotLeaveIsSaidOnce) {
  SKIP_UNLESS_ISOLATED();
  // With only loopback up there is no route for 255.255.255.255.
  Recorder recorder;
  ArtNetReceiverOptions options = test_options(recorder);
  options.poll_target = {Ipv4Address{0xFFFFFFFFu}, ARTNET_PORT};
  ArtNetReceiver receiver("0.0.0.0", recorder.callback(), options);
  ASSERT_TRUE(receiver.start());
  // The run polls every 3 s: the failure is said once, not at every poll.
  for (int poll = 0; poll < 3; ++poll) receiver.send_poll();
  EXPECT_EQ(std::ranges::count(recorder.lines(), "[ArtNet] Poll Error: Network is unreachable"), 1);
}

}  // namespace
}  // namespace lumivane
