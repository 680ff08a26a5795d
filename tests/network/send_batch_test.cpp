// SPDX-License-Identifier: Apache-2.0
// A batch goes out as the datagrams it was given, in order, whole, whether the system
// segments equal-sized runs of them or takes one message per datagram.
#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/listening_socket.h"
#include "network/udp_socket.h"
#include "support/netns_pair.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using Datagram = std::vector<std::uint8_t>;

const Ipv4Address LOOPBACK = *parse_ipv4("127.0.0.1");
constexpr std::size_t SIZE = 514;

// Datagram i: SIZE bytes (or `odd_size` for the one at `odd_at`), numbered in its first
// two bytes, the rest its own pattern; sent as a two-byte head and a body, as the link does.
struct Numbered {
  std::vector<std::array<std::uint8_t, 2>> heads;
  std::vector<Datagram> bodies;

  Numbered(std::size_t count, std::size_t odd_at = SIZE_MAX, std::size_t odd_size = 0) {
    for (std::size_t i = 0; i < count; ++i) {
      heads.push_back({static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)});
      bodies.emplace_back((i == odd_at ? odd_size : SIZE) - 2, static_cast<std::uint8_t>(i * 7));
    }
  }
  Datagram whole(std::size_t i) const {
    Datagram bytes(heads[i].begin(), heads[i].end());
    bytes.insert(bytes.end(), bodies[i].begin(), bodies[i].end());
    return bytes;
  }
};

std::vector<Datagram> drain(UdpSocket& socket) {
  std::vector<Datagram> all;
  std::vector<std::uint8_t> buffer(70000);
  pollfd wait{socket.native_handle(), POLLIN, 0};
  while (::poll(&wait, 1, 200) > 0) {
    ReceivedDatagram datagram;
    if (socket.try_receive(buffer, datagram)) break;
    all.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(datagram.size));
  }
  return all;
}

TEST(SendBatch, EveryDatagramArrivesWholeAndInOrder) {
  struct Case {
    const char* name;
    bool segmented;
    std::size_t count;
    std::size_t odd_at;  // one datagram of another size: the batch goes one message each
  };
  const Case cases[] = {
      {"one message per datagram", false, 200, SIZE_MAX},
      {"segmented, several runs and a short last one", true, 200, SIZE_MAX},
      {"segmented, exactly one run", true, UdpSocket::SEGMENTS_PER_SEND, SIZE_MAX},
      {"segmented socket, a batch of mixed sizes", true, 100, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UdpSocket sink = open_listening_socket({LOOPBACK, 0}, 8 << 20);
    UdpSocket sender;
    // The portable path never segments: its batches go one datagram per call, and must
    // arrive the same.
    if (c.segmented && !sender.enable_segmentation(SIZE) && socket_fast_path())
      GTEST_SKIP() << "this system cannot segment UDP sends";
    const Numbered numbered(c.count, c.odd_at, 100);
    SendBatch batch(256);
    for (std::size_t i = 0; i < c.count; ++i) batch.add({numbered.heads[i], numbered.bodies[i]});

    EXPECT_EQ(sender.send_batch(batch, sink.local_endpoint()), c.count);
    EXPECT_EQ(batch.size(), 0u);
    const auto arrived = drain(sink);
    ASSERT_EQ(arrived.size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(arrived[i], numbered.whole(i)) << "datagram " << i;
  }
}

// Port 0 is refused by the system for every datagram: none is counted, and the socket
// still sends the next batch.
TEST(SendBatch, ARefusedTargetCountsNothingAndTheNextBatchStillGoes) {
  UdpSocket sink = open_listening_socket({LOOPBACK, 0}, 8 << 20);
  for (const bool segmented : {false, true}) {
    SCOPED_TRACE(segmented ? "segmented" : "one message per datagram");
    UdpSocket sender;
    if (segmented && !sender.enable_segmentation(SIZE) && socket_fast_path())
      GTEST_SKIP() << "this system cannot segment UDP sends";
    const Numbered numbered(100);
    SendBatch batch(256);
    for (std::size_t i = 0; i < 100; ++i) batch.add({numbered.heads[i], numbered.bodies[i]});
    EXPECT_EQ(sender.send_batch(batch, {LOOPBACK, 0}), 0u);
    for (std::size_t i = 0; i < 100; ++i) batch.add({numbered.heads[i], numbered.bodies[i]});
    EXPECT_EQ(sender.send_batch(batch, sink.local_endpoint()), 100u);
    EXPECT_EQ(drain(sink).size(), 100u);
  }
}

// On a real interface (a veth between two namespaces) the system cuts a segmented run into
// the datagrams it was made of, as a visualiser on another machine receives them.
TEST(SendBatchBetweenNamespaces, SegmentedRunsArriveAsTheirDatagrams) {
  SKIP_UNLESS_NETNS_PAIR();
  if (!socket_fast_path()) GTEST_SKIP() << "the portable socket path does not segment";
  constexpr std::uint16_t PORT = 9000;
  constexpr std::size_t COUNT = 150;

  const auto visualiser = [](const std::function<void()>& ready) -> std::string {
    UdpSocket sink = open_listening_socket({*parse_ipv4(testing::NETNS_B_ADDRESS), PORT}, 8 << 20);
    ready();
    std::vector<Datagram> arrived;
    std::vector<std::uint8_t> buffer(70000);
    pollfd wait{sink.native_handle(), POLLIN, 0};
    while (arrived.size() < COUNT && ::poll(&wait, 1, 5000) > 0) {
      ReceivedDatagram datagram;
      if (sink.try_receive(buffer, datagram)) break;
      arrived.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(datagram.size));
    }
    const Numbered numbered(COUNT);
    if (arrived.size() != COUNT) return "received " + std::to_string(arrived.size()) + " datagrams";
    for (std::size_t i = 0; i < COUNT; ++i) {
      if (arrived[i] != numbered.whole(i)) return "datagram " + std::to_string(i) + " differs";
    }
    return "";
  };
  const auto link = [](const std::function<void()>&) -> std::string {
    UdpSocket sender;
    if (!sender.enable_segmentation(SIZE)) return "this system cannot segment UDP sends";
    const Numbered numbered(COUNT);
    SendBatch batch(256);
    for (std::size_t i = 0; i < COUNT; ++i) batch.add({numbered.heads[i], numbered.bodies[i]});
    const auto sent = sender.send_batch(batch, {*parse_ipv4(testing::NETNS_B_ADDRESS), PORT});
    return sent == COUNT ? "" : "sent " + std::to_string(sent);
  };
  testing::expect_netns_pair_runs_clean(link, visualiser);
}

}  // namespace
}  // namespace lumivane
