// SPDX-License-Identifier: Apache-2.0
// The sACN sender on loopback, unicast to a listener of the test's own: every datagram it
// sends is read back through the program's decoder.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <variant>
#include <vector>

#include "network/sacn_sender.h"
#include "network/socket_wait.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

const Cid CID = {0x4c, 0x76, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d};

// One datagram as the receiver read it and what the decoder made of it, whose spans point
// into the bytes (moving the vector keeps them where they are).
struct Heard {
  std::vector<std::uint8_t> bytes;
  SacnPacket packet;
  const SacnDataPacket* data() const { return std::get_if<SacnDataPacket>(&packet); }
  const SacnDiscoveryPage* discovery() const { return std::get_if<SacnDiscoveryPage>(&packet); }
  const SacnSyncPacket* sync() const { return std::get_if<SacnSyncPacket>(&packet); }
};

class SacnSenderTest : public ::testing::Test {
 protected:
  SacnSenderTest() {
    sink_.request_receive_buffer(8 * 1024 * 1024);
    sink_.bind({*parse_ipv4("127.0.0.1"), 0});
  }

  SacnSenderSetup setup() {
    return {.interface_ip = "127.0.0.1",
            .destination = parse_ipv4("127.0.0.1"),
            .port = sink_.local_endpoint().port,
            .cid = CID,
            .source_name = "Lumivane (bench-7)",
            .clock = [this] { return now_; }};
  }

  // Every datagram that arrives until 200 ms pass without one.
  std::vector<Heard> drain() {
    std::vector<Heard> all;
    std::vector<std::uint8_t> buffer(2048);
    SocketWait wait = readable_wait(sink_.native_handle());
    std::error_code error;
    while (wait_for_sockets({&wait, 1}, std::chrono::milliseconds(200), error) > 0) {
      ReceivedDatagram datagram;
      if (sink_.try_receive(buffer, datagram)) break;
      all.push_back({{buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(datagram.size)}, {}});
      all.back().packet = decode_sacn(all.back().bytes);
    }
    return all;
  }

  static std::vector<const SacnDataPacket*> data_of(const std::vector<Heard>& heard) {
    std::vector<const SacnDataPacket*> data;
    for (const Heard& h : heard) {
      if (const auto* d = h.data()) data.push_back(d);
    }
    return data;
  }

  // The pointers point into the datagrams heard, which must outlive them.
  static std::vector<const SacnDataPacket*> data_of(std::vector<Heard>&&) = delete;

  static std::size_t discoveries_in(const std::vector<Heard>& heard) {
    std::size_t count = 0;
    for (const Heard& h : heard) count += h.discovery() != nullptr;
    return count;
  }

  double now_ = 1000.0;
  UdpSocket sink_;
};

TEST_F(SacnSenderTest, LevelsCarryTheSourceItsPriorityAndASequencePerUniverse) {
  SacnSender sender(setup());
  EXPECT_FALSE(sender.setup_error()) << sender.setup_error().message();
  const std::vector<std::uint8_t> levels = {255, 0, 17};
  ASSERT_TRUE(sender.send_levels(7, levels));
  ASSERT_TRUE(sender.send_levels(7, levels, 150));
  ASSERT_TRUE(sender.send_levels(9, levels));
  ASSERT_TRUE(sender.send_levels(7, levels));

  const auto heard = drain();
  const auto data = data_of(heard);
  ASSERT_EQ(data.size(), 4u);
  struct Expected {
    UniverseId universe;
    std::uint8_t priority;
    std::uint8_t sequence;
  };
  const Expected expected[] = {{7, 100, 0}, {7, 150, 1}, {9, 100, 0}, {7, 100, 2}};
  for (std::size_t i = 0; i < data.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data[i]->universe, expected[i].universe);
    EXPECT_EQ(data[i]->priority, expected[i].priority);
    EXPECT_EQ(data[i]->sequence, expected[i].sequence);
    EXPECT_EQ(data[i]->cid, CID);
    EXPECT_EQ(data[i]->options, 0);
    EXPECT_EQ(data[i]->sync_address, 0);
    EXPECT_EQ(data[i]->start_code, DMX_NULL_START_CODE);
    EXPECT_EQ(std::vector<std::uint8_t>(data[i]->channels.begin(), data[i]->channels.end()), levels);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data[i]->source_name.data())), "Lumivane (bench-7)");
  }
  EXPECT_EQ(sender.universes(), (std::vector<UniverseId>{7, 9}));
}

TEST_F(SacnSenderTest, PerAddressPrioritiesShareTheUniversesSequence) {
  SacnSender sender(setup());
  std::vector<std::uint8_t> priorities(512, 0);
  priorities[3] = 180;
  ASSERT_TRUE(sender.send_priorities(5, priorities, 180));
  ASSERT_TRUE(sender.send_levels(5, std::vector<std::uint8_t>(512, 255), 180));
  const auto heard = drain();
  const auto data = data_of(heard);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0]->start_code, DMX_PER_ADDRESS_PRIORITY_START_CODE);
  EXPECT_EQ(data[0]->channels.size(), 512u);
  EXPECT_EQ(data[0]->channels[3], 180);
  EXPECT_EQ(data[0]->sequence, 0);
  EXPECT_EQ(data[1]->start_code, DMX_NULL_START_CODE);
  EXPECT_EQ(data[1]->sequence, 1);
}

TEST_F(SacnSenderTest, RefusesWhatAReceiverWouldDropAndSendsNothing) {
  SacnSender sender(setup());
  const std::vector<std::uint8_t> levels(4, 1);
  const std::vector<std::uint8_t> too_long(513, 1);
  struct Case {
    const char* what;
    UniverseId universe;
    std::uint8_t priority;
    std::span<const std::uint8_t> slots;
  };
  const Case cases[] = {{"universe 0", 0, 100, levels},         {"universe 64000", 64000, 100, levels},
                        {"discovery's universe", 64214, 100, levels}, {"priority 0", 1, 0, levels},
                        {"priority 201", 1, 201, levels},      {"513 slots", 1, 100, too_long}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(sender.send_levels(c.universe, c.slots, c.priority));
    EXPECT_FALSE(sender.send_priorities(c.universe, c.slots, c.priority));
  }
  EXPECT_FALSE(sender.set_priority(0));
  EXPECT_FALSE(sender.set_priority(201));
  EXPECT_FALSE(sender.set_sync_address(64000));
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(sender.universes().empty());
  // Refusals took no sequence number.
  ASSERT_TRUE(sender.send_levels(1, levels));
  const auto heard = drain();
  const auto data = data_of(heard);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0]->sequence, 0);
}

TEST_F(SacnSenderTest, TerminationEndsEachUniverseSentWithThreePacketsOnce) {
  SacnSender sender(setup());
  const std::vector<std::uint8_t> levels(512, 40);
  for (const UniverseId universe : {UniverseId{3}, UniverseId{4}}) sender.send_levels(universe, levels);
  sender.send_levels(3, levels, 150);  // a hold's priority through the shared source
  drain();
  sender.terminate(3);
  sender.terminate(3);    // already ended
  sender.terminate(600);  // never sent
  auto heard = drain();
  auto data = data_of(heard);
  ASSERT_EQ(data.size(), 3u);
  for (std::size_t i = 0; i < data.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data[i]->universe, 3);
    EXPECT_TRUE(data[i]->terminated());
    EXPECT_EQ(data[i]->sequence, 2 + i);  // counting on from the levels
    EXPECT_EQ(data[i]->priority, 150) << "the stream ends at the priority it was sent at";
  }
  EXPECT_EQ(sender.universes(), (std::vector<UniverseId>{4}));

  // Close ends what is left, and then sends nothing more.
  sender.close();
  heard = drain();
  data = data_of(heard);
  ASSERT_EQ(data.size(), 3u);
  for (const auto* packet : data) EXPECT_TRUE(packet->universe == 4 && packet->terminated());
  EXPECT_FALSE(sender.send_levels(4, levels));
  sender.close();
  EXPECT_TRUE(drain().empty());
}

TEST_F(SacnSenderTest, DiscoveryAnnouncesTheUniversesSentEveryTenSeconds) {
  SacnSender sender(setup());
  const std::vector<std::uint8_t> levels(8, 1);
  sender.send_levels(20, levels);
  auto heard = drain();
  ASSERT_EQ(discoveries_in(heard), 1u) << "the first universe is announced at once";

  for (UniverseId universe = 1; universe <= 600; ++universe) sender.send_levels(universe, levels);
  now_ += 9.9;
  sender.announce_if_due();
  EXPECT_EQ(discoveries_in(drain()), 0u) << "announced again before 10 s";

  now_ += 0.1;
  sender.send_levels(1, levels);
  heard = drain();
  std::vector<UniverseId> announced;
  std::vector<int> pages;
  for (const Heard& h : heard) {
    const auto* page = h.discovery();
    if (!page) continue;
    EXPECT_EQ(page->cid, CID);
    EXPECT_EQ(page->last_page, 1);
    pages.push_back(page->page);
    for (std::size_t i = 0; i < page->universe_count(); ++i) announced.push_back(page->universe(i));
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1}));
  std::vector<UniverseId> expected(600);
  for (UniverseId universe = 1; universe <= 600; ++universe) expected[universe - 1] = universe;
  EXPECT_EQ(announced, expected);

  // A sender that goes quiet still announces when asked, and ended universes drop out.
  std::vector<UniverseId> ended(599);
  for (UniverseId universe = 2; universe <= 600; ++universe) ended[universe - 2] = universe;
  sender.terminate(ended);
  drain();
  now_ += 10;
  sender.announce_if_due();
  heard = drain();
  ASSERT_EQ(discoveries_in(heard), 1u);
  for (const Heard& h : heard) {
    if (const auto* page = h.discovery()) {
      ASSERT_EQ(page->universe_count(), 1u);
      EXPECT_EQ(page->universe(0), 1);
    }
  }
}

TEST_F(SacnSenderTest, SynchronisedUniversesNameTheSyncAddressWhoseOwnCountRuns) {
  SacnSender sender(setup());
  EXPECT_FALSE(sender.send_sync()) << "no sync address yet";
  ASSERT_TRUE(sender.set_sync_address(7));
  const std::vector<std::uint8_t> levels(2, 9);
  sender.send_levels(7, levels);
  sender.send_levels(8, levels);
  ASSERT_TRUE(sender.send_sync());
  ASSERT_TRUE(sender.send_sync());
  const auto heard = drain();
  std::vector<std::uint8_t> sync_sequences;
  for (const Heard& h : heard) {
    if (const auto* data = h.data()) {
      EXPECT_EQ(data->sync_address, 7);
    }
    if (const auto* sync = h.sync()) {
      EXPECT_EQ(sync->sync_address, 7);
      EXPECT_EQ(sync->cid, CID);
      sync_sequences.push_back(sync->sequence);
    }
  }
  EXPECT_EQ(sync_sequences, (std::vector<std::uint8_t>{0, 1}));
}

// Tools send through one sender from their own threads: each universe's numbers still run
// on without a gap or a repeat.
TEST_F(SacnSenderTest, ThreadsSendingAtOnceKeepEachUniversesSequenceWhole) {
  SacnSender sender(setup());
  constexpr int PER_THREAD = 200;
  const std::vector<std::uint8_t> levels(16, 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < PER_THREAD; ++i) sender.send_levels(static_cast<UniverseId>(1 + (t + i) % 2), levels);
    });
  }
  for (auto& thread : threads) thread.join();
  std::map<UniverseId, std::vector<int>> sequences;
  const auto heard = drain();
  for (const auto* data : data_of(heard)) sequences[data->universe].push_back(data->sequence);
  ASSERT_EQ(sequences.size(), 2u);
  for (const auto& [universe, seen] : sequences) {
    SCOPED_TRACE(universe);
    ASSERT_EQ(seen.size(), 400u);
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i % 256));
  }
  EXPECT_EQ(sender.failed(), 0u);
}

TEST(SacnLocalSource, TheCidStaysTheSameAndTheNameCarriesTheHost) {
  EXPECT_EQ(local_sacn_cid(), local_sacn_cid());
  EXPECT_NE(local_sacn_cid(), Cid{});
  EXPECT_TRUE(local_sacn_source_name().starts_with("Lumivane"));
}

}  // namespace
}  // namespace lumivane
