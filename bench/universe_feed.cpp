// SPDX-License-Identifier: Apache-2.0
// Feeds a running program on loopback for tools/measure_memory.sh and
// tools/process_cpu.sh: ArtDmx for universes 0 to N-1 to 127.0.0.1:6454, one round every
// 20 ms so that all of them stay active, or, given a rate, that many datagrams a second
// round the universes in turn, or, given "burst" and a frequency, the whole set back to back
// that many times a second, as a console sends its universes. Meanwhile it listens where the external link sends by
// default (127.0.0.1:9000) and counts the distinct universes the link forwards, which are
// the universes the program caches.
//
//   universe_feed UNIVERSES SECONDS [DATAGRAMS_PER_SECOND | burst SETS_PER_SECOND]
//
// Prints "sent: D" and "link universes: N" and succeeds when all N were forwarded.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "core/dmx_types.h"
#include "network/udp_socket.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"

int main(int argc, char** argv) {
  using namespace lumivane;
  using namespace std::chrono_literals;
  const bool burst = argc == 5 && std::string_view(argv[3]) == "burst";
  if (argc != 3 && argc != 4 && !burst) {
    std::fputs("usage: universe_feed UNIVERSES SECONDS [DATAGRAMS_PER_SECOND | burst SETS_PER_SECOND]\n", stderr);
    return 2;
  }
  const int universes = std::atoi(argv[1]);
  const auto duration = std::chrono::seconds(std::atoi(argv[2]));
  const double rate = argc == 4 ? std::atof(argv[3]) : 0;
  const double sets_per_second = burst ? std::atof(argv[4]) : 0;
  const Ipv4Address loopback = *parse_ipv4("127.0.0.1");

  UdpSocket link;
  link.enable_address_reuse();
  link.request_receive_buffer(4 * 1024 * 1024);
  link.bind({loopback, 9000});
  std::set<UniverseId> forwarded;
  long link_datagrams = 0;
  // The link keeps sending after shutdown() and a shut-down socket still hands out what
  // arrives, so the listener stops on the flag; shutdown() only wakes it.
  std::atomic<bool> done{false};
  std::thread listener([&] {
    std::vector<std::uint8_t> buffer(2048);
    ReceivedDatagram datagram;
    while (!done.load() && !link.receive(buffer, datagram)) {
      if (datagram.size != LINK_FRAME_SIZE) continue;
      ++link_datagrams;
      forwarded.insert(
          static_cast<UniverseId>(buffer[LINK_UNIVERSE_OFFSET] << 8 | buffer[LINK_UNIVERSE_OFFSET + 1]));
    }
  });

  UdpSocket sender;
  std::vector<std::uint8_t> channels(DMX_CHANNELS);
  long sent = 0;
  std::uint8_t sequence = 1;
  int universe = 0;
  // Every channel changes with each round, so every datagram carries new levels.
  const auto send_next = [&] {
    for (std::size_t c = 0; c < channels.size(); ++c)
      channels[c] = static_cast<std::uint8_t>(c + static_cast<std::size_t>(universe) + sequence);
    sender.send_to(encode_artdmx(sequence, static_cast<UniverseId>(universe), channels),
                   {loopback, ARTNET_PORT});
    ++sent;
    if (++universe == universes) {
      universe = 0;
      sequence = sequence == 255 ? 1 : sequence + 1;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + duration;
  long sets = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (sets_per_second > 0) {  // the whole set at once, then a rest until the next is due
      for (int u = 0; u < universes; ++u) send_next();
      ++sets;
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(sets / sets_per_second)));
    } else if (rate > 0) {  // paced: what is due by now, then a millisecond's rest
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      while (static_cast<double>(sent) < rate * elapsed.count()) send_next();
      std::this_thread::sleep_for(1ms);
    } else {
      for (int u = 0; u < universes; ++u) send_next();
      std::this_thread::sleep_for(20ms);
    }
  }
  std::this_thread::sleep_for(100ms);  // the link's next passes
  done.store(true);
  link.shutdown();
  listener.join();
  std::printf("sent: %ld\nlink universes: %zu\nlink datagrams: %ld\n", sent, forwarded.size(),
              link_datagrams);
  return static_cast<int>(forwarded.size()) == universes ? 0 : 1;
}
