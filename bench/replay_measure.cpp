// SPDX-License-Identifier: Apache-2.0
// Replay into the monitor, measured in one run (not Google Benchmark):
//
//   replay_measure [speed|memory|both] [gigabytes]
//
// speed:  a capture of 512 universes at 44 Hz (ArtDmx, 20 s of show) replayed as fast as
//         possible into the monitor with the link forwarding: how many times real time.
// memory: a capture of about 2 GB (the same traffic for as long as it takes) replayed as
//         fast as possible: resident memory before, after the first read through, at each
//         quarter of the replay, and the peak. Memory should stay flat.
// The captures are written into a temporary folder and deleted afterwards.
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "capture/pcapng_blocks.h"
#include "engine/lumivane_engine.h"
#include "silent_host.h"
#include "support/network_isolation.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int UNIVERSES = 512;
constexpr int FRAMES_PER_SECOND = 44;
constexpr std::int64_t FRAME_NS = 1'000'000'000 / FRAMES_PER_SECOND;
constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;
constexpr std::uint32_t CONSOLE = 0x0A000002;

// Writes frames of every universe at 44 Hz until the file holds `bytes`; the show's length.
double write_show(const std::string& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint8_t> block;
  append_section_header(block, "replay_measure");
  append_interface_description(block, LinkType::Raw);
  std::uint64_t written = 0;
  std::vector<std::uint8_t> levels(512);
  std::int64_t frame = 0;
  for (; written < bytes; ++frame) {
    for (int universe = 0; universe < UNIVERSES; ++universe) {
      for (std::size_t channel = 0; channel < levels.size(); ++channel) {
        levels[channel] = static_cast<std::uint8_t>(frame + universe + static_cast<int>(channel));
      }
      const auto datagram = encode_artdmx(static_cast<std::uint8_t>(frame % 255 + 1),
                                          static_cast<UniverseId>(universe), levels);
      append_udp_datagram(block, 0,
                          {.time_ns = START_NS + frame * FRAME_NS + universe * (FRAME_NS / UNIVERSES),
                           .endpoints = {CONSOLE, 0x0AFFFFFF, ARTNET_PORT, ARTNET_PORT},
                           .payload = datagram});
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    written += block.size();
    block.clear();
  }
  return static_cast<double>(frame) / FRAMES_PER_SECOND;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Replayed {
  double seconds = 0;
  std::uint64_t datagrams = 0;
};

// Replays `path` as fast as possible into a fresh monitor; `at_quarter` sees each quarter.
Replayed replay(const std::string& path, const std::function<void(int)>& at_quarter) {
  SilentHost host;
  EngineOptions options;
  options.diagnostics = [](const std::string&) {};
  LumivaneEngine engine(host, options);
  const auto began = Clock::now();
  if (const auto refusal = engine.replay_capture(path)) {
    std::fprintf(stderr, "replay_measure: %s\n", refusal->c_str());
    std::exit(1);
  }
  CapturePlayer& player = *engine.capture_player();
  player.set_fastest(true);
  while (player.status().scanning) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto scanned = Clock::now();
  if (at_quarter) at_quarter(0);
  const std::uint64_t total = player.status().datagrams;
  int quarter = 1;
  while (!player.status().at_end) {
    const std::uint64_t handed = player.status().handed_on;
    while (quarter < 4 && handed >= total * static_cast<std::uint64_t>(quarter) / 4) {
      if (at_quarter) at_quarter(quarter);
      ++quarter;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto ended = Clock::now();
  if (at_quarter) at_quarter(4);
  const double scan = std::chrono::duration<double>(scanned - began).count();
  const double play = std::chrono::duration<double>(ended - scanned).count();
  std::printf("  read through once: %.2f s, replayed: %.2f s\n", scan, play);
  return {std::chrono::duration<double>(ended - began).count(), player.status().handed_on};
}

void speed(const fs::path& folder) {
  const std::string path = (folder / "show-512x44.pcapng").string();
  constexpr double SHOW_SECONDS = 20;
  const std::uint64_t bytes = static_cast<std::uint64_t>(SHOW_SECONDS * FRAMES_PER_SECOND * UNIVERSES * 590);
  const double show = write_show(path, bytes);
  std::printf("speed: %.1f s of 512 universes at 44 Hz (%.0f MB)\n", show, fs::file_size(path) / 1e6);
  const Replayed replayed = replay(path, {});
  std::printf("  %llu datagrams in %.2f s: %.0f datagrams/s, %.1f times real time (goal: at least 20)\n",
              static_cast<unsigned long long>(replayed.datagrams), replayed.seconds,
              static_cast<double>(replayed.datagrams) / replayed.seconds, show / replayed.seconds);
  fs::remove(path);
}

void memory(const fs::path& folder, double gigabytes) {
  const std::string path = (folder / "show-large.pcapng").string();
  const long before_write = resident_kib();
  const double show = write_show(path, static_cast<std::uint64_t>(gigabytes * 1e9));
  std::printf("memory: %.0f MB capture (%.0f s of show); resident before: %ld KiB\n", fs::file_size(path) / 1e6, show,
              before_write);
  long highest = 0;
  const Replayed replayed = replay(path, [&](int quarter) {
    const long now = resident_kib();
    highest = std::max(highest, now);
    std::printf("  %s: resident %ld KiB\n", quarter == 0 ? "read through" : ("quarter " + std::to_string(quarter)).c_str(),
                now);
  });
  std::printf("  %llu datagrams in %.1f s; highest sampled %ld KiB, peak of the process %ld KiB\n",
              static_cast<unsigned long long>(replayed.datagrams), replayed.seconds, highest, peak_kib());
  fs::remove(path);
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "both";
  const double gigabytes = argc > 2 ? std::stod(argv[2]) : 2.0;
  // The link sends to 127.0.0.1 only; the guard is for the habit, not the need.
  if (!lumivane::testing::network_is_isolated()) {
    std::fprintf(stderr, "replay_measure: run it through bench/run (a private network namespace)\n");
    return 1;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-replay-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  if (which == "speed" || which == "both") lumivane::speed(folder);
  if (which == "memory" || which == "both") lumivane::memory(folder, gigabytes);
  std::filesystem::remove_all(folder);
  return 0;
}
