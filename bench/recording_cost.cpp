// SPDX-License-Identifier: Apache-2.0
// What recording costs the receive thread: ArtDmx paced at 100 000 datagrams/s into the
// receiver and the monitor state, once without and once with a recording into a file,
// several times interleaved. Prints the receive thread's CPU per datagram for each, their
// ratio, and the datagrams lost by the receiver and by the recording.
//
//   recording_cost [datagrams per case] [datagrams per second]
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/lumivane_engine.h"
#include "engine/run_recording.h"
#include "network/artnet_receiver.h"
#include "counted_intake.h"
#include "silent_host.h"
#include "support/network_isolation.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int UNIVERSES = 64;
constexpr int ROUNDS = 5;

double cpu_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Result {
  long received = 0;           // ArtDmx the monitor took
  double cpu_seconds = 0;      // receive thread, first to last datagram
  std::uint64_t recorded = 0;  // into the file
  std::uint64_t dropped = 0;   // by the recording
};

double cpu_per_datagram(const Result& r) { return r.cpu_seconds / static_cast<double>(r.received); }

// Full 512-channel ArtDmx over the universes in turn, paced by a busy wait.
void send_paced(std::uint16_t port, int count, double rate) {
  std::vector<std::vector<std::uint8_t>> set;
  const std::vector<std::uint8_t> channels(512, 0x40);
  for (int u = 0; u < UNIVERSES; ++u) {
    const auto datagram = encode_artdmx(0, static_cast<UniverseId>(u), channels);
    set.emplace_back(datagram.begin(), datagram.end());
  }
  UdpSocket socket;
  const Ipv4Endpoint target{*parse_ipv4("127.0.0.1"), port};
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate));
    while (Clock::now() < due) {
    }
    while (socket.send_to(set[static_cast<std::size_t>(i) % set.size()], target) == std::errc::no_buffer_space) {
    }
  }
}

Result run(int count, double rate, const std::string* recording_path) {
  SilentHost host;
  EngineOptions options;
  options.diagnostics = [](const std::string&) {};
  LumivaneEngine engine(host, options);

  std::atomic<long> received{0};
  std::atomic<bool> first_seen{false};
  clockid_t receive_thread_clock{};
  double cpu_first = 0;
  ArtNetReceiverOptions receiver_options;
  receiver_options.port = 0;
  receiver_options.diagnostics = options.diagnostics;
  ArtNetReceiver receiver(
      "127.0.0.1",
      std::make_shared<CountedIntake>(engine.intake_sink(), [&] {
        if (received.fetch_add(1, std::memory_order_relaxed) == 0) {
          pthread_getcpuclockid(pthread_self(), &receive_thread_clock);
          cpu_first = cpu_seconds(receive_thread_clock);
          first_seen.store(true, std::memory_order_release);
        }
      }),
      receiver_options);
  receiver.start();

  std::unique_ptr<RunRecording> recording;
  if (recording_path) {
    auto started = RunRecording::start(*recording_path, {steady_seconds(), system_time_ns()});
    if (auto* why = std::get_if<std::string>(&started)) {
      std::fprintf(stderr, "%s\n", why->c_str());
      std::exit(1);
    }
    recording = std::get<std::unique_ptr<RunRecording>>(std::move(started));
    receiver.set_tap(recording->tap());
    std::this_thread::sleep_for(100ms);  // the idle receive thread takes the tap at once
  }

  send_paced(*receiver.listening_port(), count, rate);
  long seen = received.load();
  auto last = Clock::now();
  while (Clock::now() - last < 300ms) {
    std::this_thread::sleep_for(1ms);
    if (const long now = received.load(); now != seen) {
      seen = now;
      last = Clock::now();
    }
  }
  Result result;
  result.received = received.load();
  // The receive thread has waited in poll() since the last datagram, which costs no CPU.
  result.cpu_seconds = first_seen.load(std::memory_order_acquire) ? cpu_seconds(receive_thread_clock) - cpu_first : 0;
  receiver.stop();
  if (recording) {
    receiver.set_tap({});
    const RecordingResult saved = recording->finish();
    result.recorded = saved.status.datagrams;
    result.dropped = saved.status.dropped;
    if (saved.failure) std::printf("  (recording: %s)\n", saved.failure->c_str());
    fs::remove(*recording_path);
  }
  return result;
}

Result median(std::vector<Result> results) {
  std::ranges::sort(results, {}, cpu_per_datagram);
  return results[results.size() / 2];
}

void report(const char* name, const Result& r, int sent) {
  std::printf("%-28s %6.3f us CPU/datagram  lost by the receiver %6ld", name, cpu_per_datagram(r) * 1e6,
              sent - r.received);
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  using namespace lumivane;
  if (!testing::network_is_isolated()) {
    std::fprintf(stderr, "recording_cost opens sockets: run it through bench/run (a private network namespace)\n");
    return 1;
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
  const double rate = argc > 2 ? std::atof(argv[2]) : 100000;
  std::string folder = (fs::temp_directory_path() / "lumivane-recording-cost-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/bench.pcapng";

  std::vector<Result> plain, recorded;
  for (int round = 0; round < ROUNDS; ++round) {
    plain.push_back(run(count, rate, nullptr));
    recorded.push_back(run(count, rate, &path));
  }
  fs::remove_all(folder);
  const Result without = median(plain);
  const Result with = median(recorded);
  std::printf("%d ArtDmx of 530 bytes at %.0f/s over %d universes, median of %d rounds:\n", count, rate,
              UNIVERSES, ROUNDS);
  report("not recording", without, count);
  std::printf("\n");
  report("recording", with, count);
  std::printf("  recorded %llu, dropped by the recording %llu\n", static_cast<unsigned long long>(with.recorded),
              static_cast<unsigned long long>(with.dropped));
  std::printf("receive thread CPU per datagram, recording / not recording: %.3f\n",
              cpu_per_datagram(with) / cpu_per_datagram(without));
  std::uint64_t worst_dropped = 0;
  for (const Result& r : recorded) worst_dropped = std::max(worst_dropped, static_cast<std::uint64_t>(count) - r.recorded);
  std::printf("datagrams sent and not in the file, worst round: %llu\n", static_cast<unsigned long long>(worst_dropped));
  return 0;
}
