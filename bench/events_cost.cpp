// SPDX-License-Identifier: Apache-2.0
// What finding events costs the receive path, and how fast a capture's events are found.
//
//   events_cost intake   the CPU per datagram of decoding and recording moving show
//                        traffic into the monitor, without and with the event detector,
//                        interleaved rounds: at show load (512 universes at 44 Hz) and at
//                        100 000 datagrams/s (2 273 universes at 44 Hz)
//   events_cost capture [seconds]   writes a capture of 512 universes at 44 Hz for that
//                        long (10 s by default), then finds its events as --events does:
//                        how many times faster than real time
//   events_cost memory   the store and a live run's ring of recent datagrams at their bounds
//
// The intake's three columns: events off, events on (the detector), and events with the
// live run's ring of recent datagrams that clips are cut from (each datagram also copied
// into the ring), which is what a live run's receive thread does.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/datagram_ring.h"
#include "capture/pcapng_blocks.h"
#include "events/capture_events.h"
#include "events/event_detector.h"
#include "monitor/monitor_state.h"
#include "monitor/intake.h"
#include "wire/sacn_encoder.h"

namespace lumivane {
namespace {

constexpr int ROUNDS = 5;
constexpr double FRAME_SECONDS = 1.0 / 44;

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One sACN data packet of moving levels: a fade on the first 24 channels, a rainbow on the rest.
std::vector<std::uint8_t> show_datagram(int universe, int frame) {
  std::vector<std::uint8_t> levels(512);
  for (int c = 0; c < 512; ++c) {
    const double phase = frame / 176.0 + c / 170.0 + universe / 37.0;
    levels[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::sin(6.2831853 * phase)));
  }
  SacnDataFields fields;
  fields.cid = Cid{0x42, static_cast<std::uint8_t>(universe >> 8), static_cast<std::uint8_t>(universe)};
  fields.source_name = "Bench desk";
  fields.universe = static_cast<UniverseId>(universe);
  fields.sequence = static_cast<std::uint8_t>(frame);
  fields.dmx_slots = levels;
  const auto encoded = encode_sacn_data(fields);
  return {encoded->view().begin(), encoded->view().end()};
}

enum class Events { Off, On, WithRing };

// The resident memory of this process, in bytes.
std::size_t resident_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long pages = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? resident * 4096 : 0;
}

// The CPU seconds per datagram of `frames` frames over `universes`, each datagram decoded and
// recorded as the receive thread does; events found unless `events` is Off, and each
// datagram kept in a ring of recent ones as well with WithRing.
double intake_cost(int universes, int frames, Events events, const std::vector<std::vector<std::vector<std::uint8_t>>>& set) {
  double now = 0;
  MonitorState state([&now] { return now; });
  if (events != Events::Off) state.set_observer(std::make_shared<EventDetector>(std::make_shared<EventStore>()));
  std::unique_ptr<DatagramRing> ring;
  if (events == Events::WithRing) {
    // Once round first: a new ring's pages cost a fault each when first written (the first
    // 256 MB a run receives), which `memory` measures; this measures the ring after that.
    ring = std::make_unique<DatagramRing>();
    const auto& first = set[0][0];
    for (std::size_t i = 0; i < ring->capacity() / first.size() + 1; ++i) ring->add(-1, {0, {}, first});
  }
  Intake intake(state);
  Datagram datagram;
  datagram.source = {from_host_order(0x0A000001), SACN_PORT};
  datagram.destination = {ANY_IPV4, SACN_PORT};
  const double step = FRAME_SECONDS / universes;
  const double began = thread_cpu_seconds();
  long count = 0;
  for (int f = 0; f < frames; ++f) {
    const auto& frame = set[static_cast<std::size_t>(f) % set.size()];
    for (int u = 0; u < universes; ++u) {
      now += step;
      // A copy of the datagram's bytes with its sequence number, as a socket read would give.
      std::vector<std::uint8_t> bytes = frame[static_cast<std::size_t>(u)];
      bytes[SACN_SEQUENCE_OFFSET] = static_cast<std::uint8_t>(f);
      datagram.bytes = bytes;
      datagram.received_at = now;
      if (ring) ring->add(now, {static_cast<std::int64_t>(now * 1e9), {0x0A000001, 0xEFFF0001, 50000, SACN_PORT}, datagram.bytes});
      intake.take(datagram);
      ++count;
    }
    // The window's refresh reads the monitor about 30 times a second.
    if (f % 2 == 0) (void)state.next_frame_expiry(), (void)state.cached_frame(1);
  }
  return (thread_cpu_seconds() - began) / static_cast<double>(count);
}

int intake() {
  for (const int universes : {512, 2273}) {
    // 44 distinct frames per universe, a second of show, played over and over.
    std::vector<std::vector<std::vector<std::uint8_t>>> set(44);
    for (int f = 0; f < 44; ++f) {
      for (int u = 1; u <= universes; ++u) set[static_cast<std::size_t>(f)].push_back(show_datagram(u, f));
    }
    const int frames = universes == 512 ? 44 * 20 : 44 * 5;
    std::vector<double> off;
    std::vector<double> on;
    std::vector<double> ringed;
    for (int round = 0; round < ROUNDS; ++round) {
      off.push_back(intake_cost(universes, frames, Events::Off, set));
      on.push_back(intake_cost(universes, frames, Events::On, set));
      ringed.push_back(intake_cost(universes, frames, Events::WithRing, set));
    }
    std::ranges::sort(off);
    std::ranges::sort(on);
    std::ranges::sort(ringed);
    const double median_off = off[ROUNDS / 2];
    std::printf("%d universes at 44 Hz (%.0f datagrams/s), medians of %d: events off %.0f ns, on %.0f ns (%.2fx), "
                "on with the ring %.0f ns (%.2fx) per datagram; the events add %.0f ns, the ring %.0f ns\n",
                universes, universes * 44.0, ROUNDS, median_off * 1e9, on[ROUNDS / 2] * 1e9, on[ROUNDS / 2] / median_off,
                ringed[ROUNDS / 2] * 1e9, ringed[ROUNDS / 2] / median_off, (on[ROUNDS / 2] - median_off) * 1e9,
                (ringed[ROUNDS / 2] - on[ROUNDS / 2]) * 1e9);
  }
  return 0;
}

int capture(double seconds) {
  const std::string path = (std::filesystem::temp_directory_path() / "lumivane-events-bench.pcapng").string();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 1;
    std::vector<std::uint8_t> bytes;
    append_section_header(bytes, "events_cost");
    append_interface_description(bytes, LinkType::Raw);
    std::vector<std::vector<std::vector<std::uint8_t>>> set(44);
    for (int f = 0; f < 44; ++f) {
      for (int u = 1; u <= 512; ++u) set[static_cast<std::size_t>(f)].push_back(show_datagram(u, f));
    }
    const auto frames = static_cast<int>(seconds * 44);
    for (int f = 0; f < frames; ++f) {
      for (int u = 0; u < 512; ++u) {
        auto payload = set[static_cast<std::size_t>(f % 44)][static_cast<std::size_t>(u)];
        payload[SACN_SEQUENCE_OFFSET] = static_cast<std::uint8_t>(f);
        const std::int64_t t = 1'767'225'600'000'000'000 + static_cast<std::int64_t>(f) * 22'727'272 + u * 40'000;
        append_udp_datagram(bytes, 0, {.time_ns = t, .endpoints = {0x0A000001, 0xEFFF0001, 50000, SACN_PORT}, .payload = payload});
      }
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      bytes.clear();
    }
    std::fclose(file);
  }
  const auto size = std::filesystem::file_size(path);
  const auto began = std::chrono::steady_clock::now();
  const auto found = events_of_capture(path);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::filesystem::remove(path);
  const auto* events = std::get_if<CaptureEvents>(&found);
  if (!events) return 1;
  std::printf("%.0f s of 512 universes at 44 Hz (%llu datagrams, %.0f MB): events found in %.2f s, %.1f times real "
              "time (%zu events)\n",
              seconds, static_cast<unsigned long long>(events->datagrams), static_cast<double>(size) / 1e6, elapsed,
              events->seconds / elapsed, events->events.size());
  return 0;
}

int memory() {
  EventStore store;
  Event event;
  for (std::size_t i = 0; i < store.capacity() + 1000; ++i) {
    event.time = static_cast<double>(i) * 2;  // apart: none aggregates
    event.source = static_cast<std::uint32_t>(i % 1000);
    store.add(event);
  }
  std::printf("event store at its bound: %zu events, %.1f MiB\n", store.capacity(),
              static_cast<double>(store.memory_bytes()) / (1 << 20));

  // The ring of a live run at its default bound, filled past it with show datagrams.
  const std::size_t before = resident_bytes();
  DatagramRing ring;
  const auto datagram = show_datagram(1, 0);
  const std::size_t lap = ring.capacity() / datagram.size();
  double first_lap = 0;
  for (std::size_t i = 0; i < 2 * lap; ++i) {
    if (i == lap) first_lap = thread_cpu_seconds() - first_lap;
    if (i == 0) first_lap = thread_cpu_seconds();
    ring.add(static_cast<double>(i) / 22528, {static_cast<std::int64_t>(i) * 44'389, {0x0A000001, 0xEFFF0001, 50000, SACN_PORT}, datagram});
  }
  std::printf("a new ring's first lap, each page written for the first time: %.0f ns per datagram\n",
              first_lap / static_cast<double>(lap) * 1e9);
  std::printf("ring of recent datagrams at its bound: %.0f MiB reserved, %.1f MiB used, %.1f MiB resident, "
              "%zu datagrams of %zu bytes (%.1f s of 512 universes at 44 Hz)\n",
              static_cast<double>(ring.capacity()) / (1 << 20), static_cast<double>(ring.used_bytes()) / (1 << 20),
              static_cast<double>(resident_bytes() - before) / (1 << 20), ring.datagrams(), datagram.size(),
              static_cast<double>(ring.datagrams()) / 22528);
  return 0;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "intake";
  if (mode == "intake") return lumivane::intake();
  if (mode == "capture") return lumivane::capture(argc > 2 ? std::atof(argv[2]) : 10.0);
  if (mode == "memory") return lumivane::memory();
  std::fprintf(stderr, "usage: events_cost [intake | capture [seconds] | memory]\n");
  return 2;
}
