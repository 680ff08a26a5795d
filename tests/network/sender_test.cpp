// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "network/broadcast_artnet_sender.h"
#include "network/socket_wait.h"
#include "support/unicast_artnet_sender.h"
#include "support/wine.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

using Datagram = std::vector<std::uint8_t>;

// A loopback listener with a queue deep enough for a few hundred datagrams sent in a burst.
class LoopbackSink {
 public:
  LoopbackSink() {
    socket_.request_receive_buffer(8 * 1024 * 1024);
    socket_.bind({*parse_ipv4("127.0.0.1"), 0});
  }
  std::uint16_t port() const { return socket_.local_endpoint().port; }

  // Every datagram that arrives until `quiet` passes without one.
  std::vector<Datagram> drain(std::chrono::milliseconds quiet = 200ms) {
    std::vector<Datagram> all;
    std::vector<std::uint8_t> buffer(2048);
    SocketWait wait = readable_wait(socket_.native_handle());
    std::error_code error;
    while (wait_for_sockets({&wait, 1}, quiet, error) > 0) {
      ReceivedDatagram datagram;
      if (socket_.try_receive(buffer, datagram)) break;
      all.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(datagram.size));
    }
    return all;
  }

 private:
  UdpSocket socket_;
};

// Both senders put the same datagram on the wire; every datagram test runs through each.
struct SenderKind {
  const char* name;
  std::function<std::unique_ptr<ArtDmxSender>(std::uint16_t port)> make;
};

void PrintTo(const SenderKind& kind, std::ostream* os) { *os << kind.name; }

const SenderKind UNICAST{
    "UnicastArtNetSender",
    [](std::uint16_t port) { return std::make_unique<testing::UnicastArtNetSender>("127.0.0.1", port); }};

// Made for 127.0.0.1, the broadcast sender's frames stay on the machine.
const SenderKind BROADCAST{"BroadcastArtNetSender", [](std::uint16_t port) {
                             return std::make_unique<BroadcastArtNetSender>("127.0.0.1", port);
                           }};

class ArtDmxSending : public ::testing::TestWithParam<SenderKind> {
 protected:
  LoopbackSink sink;
  const std::unique_ptr<ArtDmxSender> made = GetParam().make(sink.port());
  ArtDmxSender& sender = *made;
};

INSTANTIATE_TEST_SUITE_P(BothSenders, ArtDmxSending, ::testing::Values(UNICAST, BROADCAST),
                         [](const auto& info) { return std::string(info.param.name); });

Datagram header(std::uint8_t sequence, std::uint8_t universe_low, std::uint8_t universe_high) {
  return {'A',          'r',           't', '-', 'N', 'e', 't', 0,  // ID
          0x00,         0x50,                                       // OpCode OpDmx, LE
          0x00,         0x0E,                                       // ProtVer 14, BE
          sequence,                                                 // Sequence
          0x00,                                                     // Physical
          universe_low, universe_high,                              // Universe, LE
          0x02,         0x00};                                      // Length 512, BE
}

Datagram artdmx(std::uint8_t sequence, std::uint8_t universe_low, std::uint8_t universe_high,
                const std::vector<std::uint8_t>& data) {
  Datagram datagram = header(sequence, universe_low, universe_high);
  datagram.insert(datagram.end(), data.begin(), data.end());
  return datagram;
}

std::vector<std::uint8_t> ramp(std::size_t count) {
  std::vector<std::uint8_t> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return values;
}

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> values) {
  values.resize(512, 0);
  return values;
}

TEST_P(ArtDmxSending, FramesArePaddedOrCutTo512OnACopy) {
  const std::vector<std::uint8_t> three = {255, 128, 7};
  const auto exactly_512 = ramp(512);
  const auto six_hundred = ramp(600);

  sender.send_dmx(1, three);
  sender.send_dmx(1, {});
  sender.send_dmx(1, exactly_512);
  sender.send_dmx(1, six_hundred);

  EXPECT_EQ(three, (std::vector<std::uint8_t>{255, 128, 7})) << "the caller's frame is untouched";
  EXPECT_EQ(six_hundred.size(), 600u);
  const auto sent = sink.drain();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], artdmx(1, 0x01, 0x00, padded(three)));
  EXPECT_EQ(sent[1], artdmx(2, 0x01, 0x00, padded({})));
  EXPECT_EQ(sent[2], artdmx(3, 0x01, 0x00, exactly_512));
  EXPECT_EQ(sent[3], artdmx(4, 0x01, 0x00, ramp(512)));
  for (const auto& datagram : sent) EXPECT_EQ(datagram.size(), 530u);
}

TEST_P(ArtDmxSending, UniverseGoesLowByteFirst) {
  const std::vector<std::pair<UniverseId, Datagram>> cases = {
      {300, header(1, 0x2C, 0x01)}, {261, header(1, 0x05, 0x01)}, {65535, header(1, 0xFF, 0xFF)}};
  for (const auto& [universe, expected] : cases) sender.send_dmx(universe, std::vector<std::uint8_t>{1});
  const auto sent = sink.drain();
  ASSERT_EQ(sent.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("universe " + std::to_string(cases[i].first));
    EXPECT_EQ(Datagram(sent[i].begin(), sent[i].begin() + 18), cases[i].second);
  }
}

// The number of a universe's datagram i (from 0): 1 to 255, then 1 again, never 0.
std::uint8_t nth_sequence(std::size_t i) { return static_cast<std::uint8_t>(i % 255 + 1); }

TEST_P(ArtDmxSending, SequenceRunsFrom1Through255AndSkipsZero) {
  for (int i = 0; i < 257; ++i) sender.send_dmx(1, std::vector<std::uint8_t>{1});
  const auto sent = sink.drain();
  ASSERT_EQ(sent.size(), 257u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i][12], nth_sequence(i)) << "datagram " << i;
  }
  EXPECT_EQ(sent[254][12], 255);
  EXPECT_EQ(sent[255][12], 1) << "0 means \"not sequenced\"";
  EXPECT_EQ(sender.seq(1), 3);
  EXPECT_EQ(sender.seq(2), 1) << "another universe is untouched";
}

TEST_P(ArtDmxSending, EachUniverseCountsOnItsOwn) {
  for (int pass = 0; pass < 3; ++pass) {
    for (UniverseId universe : {UniverseId{7}, UniverseId{8}, UniverseId{9}, UniverseId{10}}) {
      sender.send_dmx(universe, std::vector<std::uint8_t>{1});
    }
  }
  const auto sent = sink.drain();
  ASSERT_EQ(sent.size(), 12u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE("datagram " + std::to_string(i));
    EXPECT_EQ(sent[i][14], 7 + i % 4);                             // universe
    EXPECT_EQ(sent[i][12], nth_sequence(i / 4)) << "the pass, not the datagram, counts";
  }
}

TEST_P(ArtDmxSending, AfterCloseNothingIsSentNothingThrownAndTheCounterStays) {
  sender.send_dmx(1, std::vector<std::uint8_t>{1});
  sender.send_dmx(1, std::vector<std::uint8_t>{2});
  sender.close();
  EXPECT_NO_THROW(sender.send_dmx(1, std::vector<std::uint8_t>{3}));
  EXPECT_EQ(sender.seq(1), 3) << "a failed send does not advance the counter";
  EXPECT_NO_THROW(sender.close()) << "a second close does nothing";
  EXPECT_EQ(sink.drain().size(), 2u);
}

TEST_P(ArtDmxSending, ConcurrentSendersNumberEveryDatagramOnce) {
  std::vector<std::thread> threads;
  for (UniverseId universe : {UniverseId{1}, UniverseId{2}}) {
    threads.emplace_back([this, universe] {
      for (int i = 0; i < 100; ++i) sender.send_dmx(universe, std::vector<std::uint8_t>{1});
    });
  }
  for (auto& thread : threads) thread.join();

  // Loopback delivers inside the send, and sends are one at a time, so the arrival order
  // is the numbering order, universe by universe.
  const auto sent = sink.drain();
  ASSERT_EQ(sent.size(), 200u);
  std::map<std::uint8_t, std::size_t> per_universe;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    std::size_t& count = per_universe[sent[i][14]];
    ASSERT_EQ(sent[i][12], nth_sequence(count)) << "datagram " << i;
    ++count;
  }
  EXPECT_EQ(per_universe[1], 100u);
  EXPECT_EQ(per_universe[2], 100u);
}

TEST_P(ArtDmxSending, CloseWhileFourThreadsSendOnlyFailsQuietly) {
  std::atomic<bool> keep_sending{true};
  std::atomic<bool> closed{false};
  std::atomic<int> attempts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (keep_sending) {
        // Four threads outrun the closing one on two cores: before close they send a few
        // hundred datagrams at most, which the sink's queue holds, not the tens of thousands
        // that would overflow it and lose some.
        if (!closed && attempts >= 400) {
          std::this_thread::yield();
          continue;
        }
        sender.send_dmx(1, std::vector<std::uint8_t>{1});
        ++attempts;
      }
    });
  }
  while (attempts < 50) std::this_thread::yield();
  sender.close();
  closed = true;
  const int attempts_at_close = attempts;
  while (attempts < attempts_at_close + 50) std::this_thread::yield();
  keep_sending = false;
  for (auto& thread : threads) thread.join();

  // Every datagram that left was numbered once, in order, and sends after close counted nothing.
  const auto sent = sink.drain();
  ASSERT_FALSE(sent.empty());
  for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i][12], nth_sequence(i));
  EXPECT_EQ(sender.seq(1), nth_sequence(sent.size()));
}

TEST(UnicastArtNetSender, FailedSendsLeaveTheCounter) {
  // Port 0 is no destination: every send fails.
  testing::UnicastArtNetSender sender("127.0.0.1", 0);
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(sender.send_dmx(1, std::vector<std::uint8_t>{1}));
  EXPECT_EQ(sender.seq(1), 1);
}

TEST(UnicastArtNetSender, DefaultsToLocalArtNetPort) {
  testing::UnicastArtNetSender sender;
  EXPECT_EQ(sender.target_ip(), "127.0.0.1");
  EXPECT_EQ(sender.target_port(), 6454);
}

TEST(BroadcastArtNetSender, DestinationFollowsTheAddressText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"127.0.0.1", "127.0.0.1"},      // the local machine only
      {"0.0.0.0", "255.255.255.255"},  // all interfaces
      {"2.0.0.1", "2.255.255.255"},
      {"2.1.2.3", "2.255.255.255"},
      {"20.1.2.3", "255.255.255.255"},  // text prefix "2." does not match "20."
      {"10.0.0.5", "10.255.255.255"},
      {"100.1.2.3", "255.255.255.255"},  // nor "10." "100."
      {"192.168.1.37", "192.168.1.255"},
      {"192.168.5.4", "192.168.5.255"},
      {"192.1680.1.2", "255.255.255.255"},
      {"172.20.3.4", "172.20.255.255"},
      {"172.200.0.9", "172.200.255.255"},  // any 172. address, private range or not
      {"127.0.1.1", "255.255.255.255"},
      {"169.254.3.4", "255.255.255.255"},
      {"192.168.5", "255.255.255.255"},  // three parts
      {"10.1.2", "255.255.255.255"},
      {"2.1.2.3.4", "255.255.255.255"},  // five parts
      {"", "255.255.255.255"},
  };
  for (const auto& [ip, expected] : cases) {
    SCOPED_TRACE("address \"" + ip + "\"");
    EXPECT_EQ(BroadcastArtNetSender::_get_broadcast_addr(ip), expected);
  }
}

TEST(BroadcastArtNetSender, IsMadeForAnyAddressAndAimsAtTheArtNetPort) {
  // Neither sends anything here: their targets are broadcast addresses.
  const BroadcastArtNetSender all_interfaces("0.0.0.0");
  EXPECT_EQ(all_interfaces.target_ip(), "255.255.255.255");
  EXPECT_EQ(all_interfaces.target_port(), 6454);
  EXPECT_FALSE(all_interfaces.bind_error()) << "nothing to bind";
  EXPECT_FALSE(BroadcastArtNetSender("127.0.0.1").bind_error());
}

TEST(BroadcastArtNetSender, IsMadeUnboundWhenItsAddressCannotBeBoundAndSaysWhy) {
  SKIP_UNDER_WINE("wine binds a socket to an address the machine does not have");
  // An address this machine does not have (a documentation range), and no address at all.
  const BroadcastArtNetSender foreign("192.0.2.1");
  EXPECT_EQ(foreign.bind_error(), std::errc::address_not_available);
  EXPECT_EQ(foreign.target_ip(), "255.255.255.255");
  EXPECT_EQ(BroadcastArtNetSender("not an address").bind_error(), std::errc::invalid_argument);
}

}  // namespace
}  // namespace lumivane
