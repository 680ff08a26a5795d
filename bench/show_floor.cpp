// SPDX-License-Identifier: Apache-2.0
// The least any program pays to do the monitor's network work at show load, for
// tools/process_load.sh to show beside the program's own threads: on one thread it reads
// ArtDmx from 127.0.0.1:6454 with the program's own pump (batches, the same gathering) and
// keeps each universe's latest channels; on another it sends the universes that changed as
// 514-byte link datagrams to 127.0.0.1:9000 every 16 ms, segmented as the link sends them.
// No monitor state, no sources, no merge, no window. What its two threads cost is what the
// system's sockets on loopback cost at that traffic, plus a copy of the channels.
//
//   show_floor SECONDS
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "network/datagram_pump.h"
#include "network/listening_socket.h"
#include "platform/thread_name.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"

int main(int argc, char** argv) {
  using namespace lumivane;
  if (argc != 2) {
    std::fputs("usage: show_floor SECONDS\n", stderr);
    return 2;
  }
  const auto duration = std::chrono::seconds(std::atoi(argv[1]));
  const Ipv4Address loopback = *parse_ipv4("127.0.0.1");

  struct Universe {
    std::vector<std::uint8_t> channels;
    std::uint64_t version = 0;
  };
  std::mutex lock;
  std::vector<Universe> universes(0x10000);
  std::vector<UniverseId> seen;  // first-stored order

  std::vector<ListenSocket> sockets;
  sockets.push_back({open_listening_socket({loopback, ARTNET_PORT}, DEFAULT_RECEIVE_BUFFER_BYTES), std::nullopt});
  DatagramPump pump(std::move(sockets));
  std::thread receiver([&] {
    name_this_thread("floor-receive");
    pump.run([&](const Datagram& read) {
      const std::span<const std::uint8_t> datagram = read.bytes;
      const ArtNetPacket packet = decode_artnet(datagram);
      const auto* dmx = std::get_if<ArtDmxView>(&packet);
      if (dmx == nullptr) return;
      const std::lock_guard guard(lock);
      Universe& universe = universes[dmx->universe];
      if (universe.version++ == 0) seen.push_back(dmx->universe);
      universe.channels.assign(dmx->channels.begin(), dmx->channels.end());
    });
  });

  std::atomic<bool> done{false};
  std::thread link([&] {
    name_this_thread("floor-link");
    UdpSocket socket;
    socket.enable_segmentation(LINK_FRAME_SIZE);
    const Ipv4Endpoint target{loopback, 9000};
    std::vector<std::uint64_t> sent_versions(0x10000, 0);
    std::vector<LinkFrame> frames;
    SendBatch batch(256);
    auto next = std::chrono::steady_clock::now();
    while (!done.load()) {
      next += std::chrono::milliseconds(16);
      std::this_thread::sleep_until(next);
      std::size_t count = 0;
      {
        const std::lock_guard guard(lock);
        for (const UniverseId id : seen) {
          const Universe& universe = universes[id];
          if (sent_versions[id] == universe.version) continue;
          sent_versions[id] = universe.version;
          if (frames.size() <= count) frames.resize(count + 1);
          encode_link_frame_into(frames[count++], id, universe.channels);
        }
      }
      for (std::size_t i = 0; i < count; ++i) {
        if (batch.full()) socket.send_batch(batch, target);
        batch.add({std::span<const std::uint8_t>(frames[i])});
      }
      if (batch.size() > 0) socket.send_batch(batch, target);
    }
  });

  std::this_thread::sleep_for(duration);
  done.store(true);
  pump.stop();
  receiver.join();
  link.join();
  return 0;
}
