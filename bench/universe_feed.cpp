// SPDX-License-Identifier: Apache-2.0
// Feeds a running program on loopback for tools/measure_memory.sh: ArtDmx for universes
// 0 to N-1 to 127.0.0.1:6454, one round every 20 ms so that all of them stay active,
// while it listens where the external link sends by default (127.0.0.1:9000) and counts
// the distinct universes the link forwards, which are the universes the program caches.
//
//   universe_feed UNIVERSES SECONDS
//
// Prints "link universes: N" and succeeds when all N were forwarded.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "core/dmx_types.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"
#include "network/udp_socket.h"

int main(int argc, char** argv) {
  using namespace lumivane;
  using namespace std::chrono_literals;
  if (argc != 3) {
    std::fputs("usage: universe_feed UNIVERSES SECONDS\n", stderr);
    return 2;
  }
  const int universes = std::atoi(argv[1]);
  const auto duration = std::chrono::seconds(std::atoi(argv[2]));
  const Ipv4Address loopback = *parse_ipv4("127.0.0.1");

  UdpSocket link;
  link.enable_address_reuse();
  link.request_receive_buffer(4 * 1024 * 1024);
  link.bind({loopback, 9000});
  std::set<UniverseId> forwarded;
  // The link keeps sending after shutdown() and a shut-down socket still hands out what
  // arrives, so the listener stops on the flag; shutdown() only wakes it.
  std::atomic<bool> done{false};
  std::thread listener([&] {
    std::vector<std::uint8_t> buffer(2048);
    ReceivedDatagram datagram;
    while (!done.load() && !link.receive(buffer, datagram)) {
      if (datagram.size != LINK_FRAME_SIZE) continue;
      forwarded.insert(
          static_cast<UniverseId>(buffer[LINK_UNIVERSE_OFFSET] << 8 | buffer[LINK_UNIVERSE_OFFSET + 1]));
    }
  });

  UdpSocket sender;
  std::vector<std::uint8_t> channels(DMX_CHANNELS);
  const auto end = std::chrono::steady_clock::now() + duration;
  for (std::uint8_t sequence = 1; std::chrono::steady_clock::now() < end;
       sequence = sequence == 255 ? 1 : sequence + 1) {
    for (int u = 0; u < universes; ++u) {
      for (std::size_t c = 0; c < channels.size(); ++c)
        channels[c] = static_cast<std::uint8_t>(c + u + sequence);
      sender.send_to(encode_artdmx(sequence, static_cast<UniverseId>(u), channels), {loopback, ARTNET_PORT});
    }
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(100ms);  // the link's next passes
  done.store(true);
  link.shutdown();
  listener.join();
  std::printf("link universes: %zu\n", forwarded.size());
  return static_cast<int>(forwarded.size()) == universes ? 0 : 1;
}
