// SPDX-License-Identifier: Apache-2.0
// A receiver on a chosen interface reads several sockets (its unicast address and the
// broadcast addresses). A flood on one of them, faster than the monitor can handle, must
// not keep it from reading the others.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "network/datagram_pump.h"
#include "network/listening_socket.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

TEST(DatagramPumpFlood, AFloodedSocketDoesNotStarveTheOthers) {
  const Ipv4Address loopback = *parse_ipv4("127.0.0.1");
  std::vector<ListenSocket> sockets;
  sockets.push_back({open_listening_socket({loopback, 0}, 1 << 20), std::nullopt});
  sockets.push_back({open_listening_socket({loopback, 0}, 1 << 20), std::nullopt});
  const Ipv4Endpoint flooded{loopback, sockets[0].socket.local_endpoint().port};
  const Ipv4Endpoint quiet{loopback, sockets[1].socket.local_endpoint().port};

  DatagramPump pump(std::move(sockets));
  std::atomic<bool> quiet_one_read{false};
  std::thread receiver([&] {
    pump.run([&](const Datagram& read) {
      const std::span<const std::uint8_t> datagram = read.bytes;
      if (datagram.size() == 1 && datagram[0] == 'Q') {
        quiet_one_read.store(true);
      } else {
        std::this_thread::sleep_for(100us);  // slower than the flood comes in
      }
    });
  });

  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    UdpSocket socket;
    const std::vector<std::uint8_t> noise(64, 'F');
    while (flooding.load()) socket.send_to(noise, flooded);
  });
  std::this_thread::sleep_for(50ms);  // the flooded socket's queue is full by now

  UdpSocket sender;
  sender.send_to(std::vector<std::uint8_t>{'Q'}, quiet);
  for (int i = 0; i < 300 && !quiet_one_read.load(); ++i) std::this_thread::sleep_for(10ms);
  const bool read_during_flood = quiet_one_read.load();

  flooding.store(false);
  flood.join();
  pump.stop();
  receiver.join();
  EXPECT_TRUE(read_during_flood) << "the quiet socket was not read while the other was flooded";
}

}  // namespace
}  // namespace lumivane
