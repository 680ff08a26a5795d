// SPDX-License-Identifier: Apache-2.0
#include "network/sacn_receiver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "support/decoding_sink.h"
#include "support/e131_packet_builder.h"
#include "support/peer_fixtures.h"
#include "support/received_packets.h"
#include "support/udp_capture.h"
#include "support/wine.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::E131Packet;

struct Delivery {
  std::optional<Protocol> protocol;  // of channel data
  UniverseId universe;
  std::vector<std::uint8_t> channels;
  std::string src_ip;
  bool per_address_priority = false;
  std::optional<DropReason> refused;
};

std::vector<std::uint8_t> levels(UniverseId universe, std::vector<std::uint8_t> channels) {
  E131Packet packet;
  packet.universe = universe;
  packet.channels = std::move(channels);
  return packet.build();
}

std::size_t open_descriptors() {
#ifdef _WIN32
  DWORD handles = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
  return handles;
#else
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator{}));
#endif
}

// A receiver on an ephemeral loopback port whose callbacks and diagnostic lines the test reads.
class SacnReceiverTest : public ::testing::Test {
 protected:
  std::unique_ptr<sACNReceiver> make_receiver(const std::string& ip = "127.0.0.1") {
    SacnReceiverOptions options;
    options.port = 0;
    options.diagnostics = [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    };
    return std::make_unique<sACNReceiver>(
        ip,
        std::make_shared<testing::DecodingSink>(Protocol::sACN, [this](const ReceivedPacket& packet) {
          if (throw_next_.exchange(false)) throw std::runtime_error("callback failure");
          Delivery delivery{std::nullopt, packet.universe, {}, testing::ip_text(packet.source_ip), false, std::nullopt};
          if (const auto* data = std::get_if<DmxData>(&packet.data)) {
            delivery.channels.assign(data->frame.values().begin(), data->frame.values().end());
            delivery.per_address_priority = data->per_address_priority;
            delivery.protocol = data->protocol;
          } else if (const auto* reason = std::get_if<DropReason>(&packet.data)) {
            delivery.refused = *reason;
          }
          const std::lock_guard lock(mutex_);
          deliveries_.push_back(std::move(delivery));
          changed_.notify_all();
        }),
        std::move(options));
  }

  std::optional<Delivery> next_delivery(std::chrono::milliseconds timeout = 2000ms) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return !deliveries_.empty(); })) return std::nullopt;
    Delivery first = std::move(deliveries_.front());
    deliveries_.pop_front();
    return first;
  }

  std::vector<std::string> lines_after(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 2000ms, [&] { return lines_.size() >= count; });
    return lines_;
  }

  std::atomic<bool> throw_next_{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Delivery> deliveries_;
  std::vector<std::string> lines_;
};

TEST_F(SacnReceiverTest, HandsOverLevelPacketsInOrderOfArrival) {
  auto receiver = make_receiver();
  ASSERT_TRUE(receiver->start());
  const std::uint16_t port = receiver->listening_port().value();
  const std::string listening = "[sACN] Listening on 127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(lines_after(1), std::vector<std::string>{listening});

  testing::send_to_loopback(port, levels(42, {1, 2, 3}));
  testing::send_to_loopback(port, testing::peer_packet("e131_universe7_pvc5_10_20_30_40"));
  E131Packet priorities;
  priorities.universe = 42;
  priorities.start_code = 0xDD;
  priorities.channels = {100, 100, 100};
  testing::send_to_loopback(port, priorities.build());
  testing::send_to_loopback(port, std::vector<std::uint8_t>(3000, 0x41));  // longer than the read buffer
  // A second source on the same universe: both are handed over; the monitor merges.
  testing::send_to_loopback(port, levels(42, {9, 9}));

  const auto first = next_delivery();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->protocol, Protocol::sACN);
  EXPECT_EQ(first->universe, 42);
  EXPECT_EQ(first->channels, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(first->src_ip, "127.0.0.1");

  const auto peer = next_delivery();
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->universe, 7);
  EXPECT_EQ(peer->channels, (std::vector<std::uint8_t>{10, 20, 30, 40}));

  const auto slot_priorities = next_delivery();
  ASSERT_TRUE(slot_priorities);
  EXPECT_TRUE(slot_priorities->per_address_priority);
  EXPECT_EQ(slot_priorities->channels, (std::vector<std::uint8_t>{100, 100, 100}));

  const auto oversized = next_delivery();
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->refused, DropReason::TooLong) << "refused with its reason, for the drop counters";

  const auto second_source = next_delivery();
  ASSERT_TRUE(second_source);
  EXPECT_EQ(second_source->universe, 42);
  EXPECT_EQ(second_source->channels, (std::vector<std::uint8_t>{9, 9}));
  EXPECT_FALSE(second_source->per_address_priority);
}

TEST_F(SacnReceiverTest, CallbackFailureDropsOnlyThatDatagram) {
  auto receiver = make_receiver();
  ASSERT_TRUE(receiver->start());
  const std::uint16_t port = receiver->listening_port().value();
  throw_next_ = true;
  testing::send_to_loopback(port, levels(1, {1}));
  testing::send_to_loopback(port, levels(2, {2}));
  const auto delivered = next_delivery();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->universe, 2);
  EXPECT_TRUE(receiver->running());
}

TEST_F(SacnReceiverTest, StartWhileRunningOpensNothingAndAnswersTrue) {
  auto receiver = make_receiver();
  ASSERT_TRUE(receiver->start());
  const auto port = receiver->listening_port();
  const std::size_t descriptors = open_descriptors();

  EXPECT_TRUE(receiver->start()) << "a second start while running changes nothing";
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(receiver->listening_port(), port);

  // Still one thread reading: one datagram, one callback.
  testing::send_to_loopback(*port, levels(5, {5}));
  EXPECT_TRUE(next_delivery());
  EXPECT_FALSE(next_delivery(200ms));
  EXPECT_EQ(lines_after(1).size(), 1u) << "one Listening line, not two";
}

TEST_F(SacnReceiverTest, StopWakesTheReaderAndNothingIsHandedOverAfterIt) {
  auto receiver = make_receiver();
  ASSERT_TRUE(receiver->start());
  const std::uint16_t port = receiver->listening_port().value();

  receiver->stop();
  EXPECT_FALSE(receiver->running());
  testing::send_to_loopback(port, levels(1, {1}));
  EXPECT_FALSE(next_delivery(300ms));

  // Stopped receivers start again on a new socket and thread.
  ASSERT_TRUE(receiver->start());
  testing::send_to_loopback(receiver->listening_port().value(), levels(2, {2}));
  const auto delivered = next_delivery();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->universe, 2);

  // The destructor joins the reader; a reader that stop() did not wake would hang here.
  receiver->stop();
  receiver.reset();
}

TEST_F(SacnReceiverTest, BindErrorOnAnAddressTheMachineDoesNotHave) {
  SKIP_UNDER_WINE("wine binds a socket to an address the machine does not have");
  auto receiver = make_receiver("192.0.2.1");
  EXPECT_FALSE(receiver->start());
  EXPECT_FALSE(receiver->running());
  EXPECT_EQ(lines_after(1),
            std::vector<std::string>{"[sACN] Bind Error: " + std::system_category().message(EADDRNOTAVAIL)});
  receiver->stop();
  receiver->stop();
}

TEST_F(SacnReceiverTest, StopBeforeStartAndTwiceIsHarmless) {
  auto receiver = make_receiver();
  receiver->stop();
  receiver->stop();
  EXPECT_FALSE(receiver->running());
  EXPECT_TRUE(receiver->start());
}

TEST(SacnReceiverDefaults, ListensOnTheSacnPort) {
  EXPECT_EQ(SacnReceiverOptions{}.port, 5568);
  EXPECT_EQ(sACNReceiver().ip_bind(), "0.0.0.0");
}

}  // namespace
}  // namespace lumivane
