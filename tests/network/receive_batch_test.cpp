// SPDX-License-Identifier: Apache-2.0
// Reading many queued datagrams with one system call, and the pump that does it for the
// receivers: nothing lost, nothing reordered, long datagrams cut, packet info per datagram.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "network/datagram_pump.h"
#include "network/listening_socket.h"
#include "network/net_interfaces.h"
#include "network/udp_socket.h"

namespace lumivane {
namespace {

const Ipv4Address LOOPBACK = *parse_ipv4("127.0.0.1");

struct Loopback {
  UdpSocket receiver = open_listening_socket({LOOPBACK, 0}, 1 << 20);
  UdpSocket sender;
  Ipv4Endpoint target{LOOPBACK, receiver.local_endpoint().port};

  // Datagram i is `size` bytes of the value i.
  void send_numbered(int count, std::size_t size = 4) {
    for (int i = 0; i < count; ++i)
      ASSERT_FALSE(sender.send_to(std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(i)), target));
  }
};

TEST(ReceiveBatch, ReadsWhatIsQueuedInOrderAndSaysWhenTheQueueRanDry) {
  Loopback loopback;
  loopback.send_numbered(11);
  ReceiveBatch batch(8, 64);
  const auto sender_port = loopback.sender.local_endpoint().port;

  ASSERT_FALSE(loopback.receiver.try_receive_batch(batch));
  ASSERT_EQ(batch.size(), 8u) << "a full batch: more may be queued";
  ASSERT_FALSE(loopback.receiver.try_receive_batch(batch));
  ASSERT_EQ(batch.size(), 3u) << "fewer than the batch holds: the queue ran dry";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const auto bytes = batch.bytes(i);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::vector<std::uint8_t>(4, 8 + i));
    EXPECT_EQ(batch.datagram(i).source, LOOPBACK);
    EXPECT_EQ(batch.datagram(i).source_port, sender_port);
  }
  EXPECT_EQ(loopback.receiver.try_receive_batch(batch), std::errc::resource_unavailable_try_again);
  EXPECT_EQ(batch.size(), 0u);
}

TEST(ReceiveBatch, CutsALongDatagramToItsBufferAndKeepsTheNextWhole) {
  Loopback loopback;
  ASSERT_FALSE(loopback.sender.send_to(std::vector<std::uint8_t>(100, 7), loopback.target));
  ASSERT_FALSE(loopback.sender.send_to(std::vector<std::uint8_t>(5, 9), loopback.target));
  ReceiveBatch batch(4, 64);
  ASSERT_FALSE(loopback.receiver.try_receive_batch(batch));
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch.bytes(0).size(), 64u);
  EXPECT_TRUE(batch.datagram(0).truncated);
  EXPECT_EQ(batch.bytes(1).size(), 5u);
  EXPECT_FALSE(batch.datagram(1).truncated);
}

TEST(ReceiveBatch, GivesEachDatagramItsArrivalInterfaceAndDestination) {
  Loopback loopback;
  loopback.receiver.enable_packet_info();
  loopback.send_numbered(3);
  ReceiveBatch batch(8, 64);
  ASSERT_FALSE(loopback.receiver.try_receive_batch(batch));
  ASSERT_EQ(batch.size(), 3u);
  const auto loopback_interface = find_local_interface(LOOPBACK);
  ASSERT_TRUE(loopback_interface.has_value()) << "the system lists its loopback interface";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(batch.datagram(i).arrival_interface, loopback_interface->index);
    EXPECT_EQ(batch.datagram(i).destination, LOOPBACK);
  }
}

TEST(ReceiveBatch, AClosedSocketAnswersBadDescriptor) {
  UdpSocket socket;
  socket.close();
  ReceiveBatch batch(2, 16);
  EXPECT_EQ(socket.try_receive_batch(batch), std::errc::bad_file_descriptor);
}

// More than several batches and drain limits' worth, queued before the pump starts.
TEST(DatagramPump, HandsOnEveryQueuedDatagramInOrder) {
  Loopback loopback;
  constexpr int COUNT = 1000;
  for (int i = 0; i < COUNT; ++i) {
    const std::vector<std::uint8_t> datagram = {static_cast<std::uint8_t>(i >> 8),
                                                static_cast<std::uint8_t>(i)};
    ASSERT_FALSE(loopback.sender.send_to(datagram, loopback.target));
  }
  std::vector<ListenSocket> sockets;
  sockets.push_back({std::move(loopback.receiver), std::nullopt});
  DatagramPump pump(std::move(sockets));
  std::vector<int> seen;
  std::atomic<bool> all_seen{false};
  std::thread reader([&] {
    pump.run([&](const Datagram& read) {
      const std::span<const std::uint8_t> datagram = read.bytes;
      seen.push_back(datagram[0] << 8 | datagram[1]);
      if (seen.size() == COUNT) all_seen.store(true);
    });
  });
  for (int i = 0; i < 500 && !all_seen.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pump.stop();
  reader.join();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(COUNT));
  for (int i = 0; i < COUNT; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
}

// What a pump did with datagrams paced 100 us apart, as a busy show sends them, with a
// task posted halfway.
struct PacedRun {
  static constexpr int COUNT = 2000;
  // The sender waits while this many are unread: a loaded machine may leave the pump's
  // thread unscheduled for longer than a small receive buffer lasts, and a datagram the
  // system drops then is no fault of the pump's.
  static constexpr int MOST_UNREAD = 128;
  std::vector<int> seen;
  bool task_ran = false;
  int clock_reads = 0;  // once per batch read
};

PacedRun run_paced(UdpSocket receiver) {
  UdpSocket sender;
  const Ipv4Endpoint target{LOOPBACK, receiver.local_endpoint().port};
  std::vector<ListenSocket> sockets;
  sockets.push_back({std::move(receiver), std::nullopt});
  std::atomic<int> clock_reads{0};
  DatagramPump pump(std::move(sockets), [&] {
    ++clock_reads;
    return 0.0;
  });
  PacedRun run;
  std::atomic<int> handed{0};
  std::thread reader([&] {
    pump.run([&](const Datagram& read) {
      const std::span<const std::uint8_t> datagram = read.bytes;
      run.seen.push_back(datagram[0] << 8 | datagram[1]);
      handed.store(static_cast<int>(run.seen.size()));
    });
  });
  std::atomic<bool> task_ran{false};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < PacedRun::COUNT; ++i) {
    while (std::chrono::steady_clock::now() < start + i * std::chrono::microseconds(100) ||
           i - handed.load() > PacedRun::MOST_UNREAD) {
    }
    const std::vector<std::uint8_t> datagram = {static_cast<std::uint8_t>(i >> 8),
                                                static_cast<std::uint8_t>(i)};
    EXPECT_FALSE(sender.send_to(datagram, target));
    if (i == PacedRun::COUNT / 2) pump.post([&](std::vector<ListenSocket>&) { task_ran.store(true); });
  }
  for (int i = 0; i < 500 && handed.load() < PacedRun::COUNT; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pump.stop();
  reader.join();
  run.task_ran = task_ran.load();
  run.clock_reads = clock_reads.load();
  return run;
}

// Paced datagrams gather where the socket's receive buffer has room: the pump reads them in
// batches. Every one is handed on in order, a task posted meanwhile runs, and stop ends
// the pump.
TEST(DatagramPump, PacedDatagramsGatherAndNoneIsLost) {
  UdpSocket receiver = open_listening_socket({LOOPBACK, 0}, DEFAULT_RECEIVE_BUFFER_BYTES);
  if (receiver.receive_buffer_bytes() < DatagramPump::GATHER_BUFFER_BYTES)
    GTEST_SKIP() << "the system grants no receive buffer with room to gather";
  const PacedRun run = run_paced(std::move(receiver));
  ASSERT_EQ(run.seen.size(), static_cast<std::size_t>(PacedRun::COUNT));
  for (int i = 0; i < PacedRun::COUNT; ++i) ASSERT_EQ(run.seen[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(run.task_ran);
  EXPECT_LE(run.clock_reads, PacedRun::COUNT / 4) << "about one wake-up per datagram: nothing gathered";
}

// What the system granted decides, as it does for the program: a small buffer, or one
// small buffer among large ones, reads datagrams as they come. (How often a pump without
// room wakes depends on how the machine schedules it, so only the decision is checked.)
TEST(DatagramPump, GathersOnlyWhereEveryReceiveBufferHasRoom) {
  auto socket_with = [](int requested) {
    return ListenSocket{open_listening_socket({LOOPBACK, 0}, requested), std::nullopt};
  };
  std::vector<ListenSocket> large;
  large.push_back(socket_with(DEFAULT_RECEIVE_BUFFER_BYTES));
  if (large[0].socket.receive_buffer_bytes() < DatagramPump::GATHER_BUFFER_BYTES)
    GTEST_SKIP() << "the system grants no receive buffer with room to gather";
  EXPECT_TRUE(DatagramPump::may_gather(large));
  std::vector<ListenSocket> small;
  small.push_back(socket_with(256 * 1024));
  EXPECT_FALSE(DatagramPump::may_gather(small));
  large.push_back(socket_with(256 * 1024));
  EXPECT_FALSE(DatagramPump::may_gather(large)) << "one small buffer among large ones";
}

// Without room the pump reads as datagrams come; nothing is lost and order is kept.
TEST(DatagramPump, PacedDatagramsWithoutRoomToGatherAreAllHandedOnInOrder) {
  UdpSocket receiver = open_listening_socket({LOOPBACK, 0}, 256 * 1024);
  ASSERT_LT(receiver.receive_buffer_bytes(), DatagramPump::GATHER_BUFFER_BYTES);
  const PacedRun run = run_paced(std::move(receiver));
  ASSERT_EQ(run.seen.size(), static_cast<std::size_t>(PacedRun::COUNT));
  for (int i = 0; i < PacedRun::COUNT; ++i) ASSERT_EQ(run.seen[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(run.task_ran);
}

// A datagram whose handling fails is lost alone, and says why; the next ones arrive.
TEST(DatagramPump, AHandlerThatThrowsLosesThatDatagramOnlyAndSaysWhy) {
  Loopback loopback;
  loopback.send_numbered(3);
  std::vector<ListenSocket> sockets;
  sockets.push_back({std::move(loopback.receiver), std::nullopt});
  std::mutex lock;
  std::vector<std::string> lines;
  DatagramPump pump(std::move(sockets), steady_seconds, [&](const std::string& line) {
    const std::lock_guard guard(lock);
    lines.push_back(line);
  });
  std::vector<int> handled;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    pump.run([&](const Datagram& read) {
      const std::span<const std::uint8_t> datagram = read.bytes;
      if (datagram[0] == 0) throw std::runtime_error("no room for the frame");
      if (datagram[0] == 1) throw 42;  // not even an exception
      handled.push_back(datagram[0]);
      done.store(true);
    });
  });
  for (int i = 0; i < 500 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pump.stop();
  reader.join();
  EXPECT_EQ(handled, std::vector<int>{2});
  const std::lock_guard guard(lock);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Packet Error: no room for the frame", "Packet Error: unknown error"}));
}

}  // namespace
}  // namespace lumivane
