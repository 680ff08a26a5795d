// SPDX-License-Identifier: Apache-2.0
// Runs the engine for a long time under show-network load and prints how the process
// holds up: ArtDmx at a fixed rate across many universes into the Art-Net receiver,
// the generator on, a blackout now and then, the link forwarding to a listener, and the
// monitor stopped and started again every two seconds. Every ten seconds one line with
// resident memory, open descriptors and threads, and what the monitor shows.
//
//   soak_driver [seconds=600] [datagrams per second=50000] [universes=512]
//
// Exits 1 when descriptors or threads grew, memory grew by more than MAX_RSS_GROWTH, the
// link stopped forwarding, or the monitor lost what it keeps (cache, last-seen times,
// devices). Sends only to 127.0.0.1; run it where nothing else listens (tools/soak.sh
// runs it in a private network namespace).

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/lumivane_engine.h"
#include "process_counters.h"
#include "support/network_isolation.h"
#include "wire/artnet_codec.h"
#include "network/udp_socket.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ProcessCounters;

constexpr auto RESTART_EVERY = 2s;
constexpr auto SAMPLE_EVERY = 10s;
constexpr auto BLACKOUT_EVERY = 10s;
constexpr auto REFRESH_EVERY = 50ms;
constexpr std::uint64_t MAX_RSS_GROWTH = 16ull * 1024 * 1024;
constexpr UniverseId GENERATOR_FIRST_UNIVERSE = 0x1000;  // Net 17, clear of the traffic
constexpr int GENERATOR_AMOUNT = 16;

// The window's part, played by the main thread: posted tasks and timers run when it
// pumps, and the refresh cycle is a snapshot under the data lock every 50 ms.
class SoakHost final : public EngineHost {
 public:
  void post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
  }
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    timers_.push_back({Clock::now() + delay, std::move(task)});
  }
  void log(const std::string&) override { log_lines_.fetch_add(1); }
  void show_running(bool) override {}
  void start_refresh_cycle() override {}
  LinkTarget link_target() override { return link_target_; }

  void set_link_target(LinkTarget target) { link_target_ = std::move(target); }
  std::uint64_t log_lines() const { return log_lines_.load(); }

  // Runs what is due, then waits up to `wait` for more.
  void pump(std::chrono::milliseconds wait) {
    std::vector<std::function<void()>> due;
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
      while (!tasks_.empty()) {
        due.push_back(std::move(tasks_.front()));
        tasks_.pop_front();
      }
      const auto now = Clock::now();
      for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first <= now) {
          due.push_back(std::move(it->second));
          it = timers_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& task : due) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::pair<Clock::time_point, std::function<void()>>> timers_;
  std::atomic<std::uint64_t> log_lines_{0};
  LinkTarget link_target_;
};

// A loopback listener that counts what arrives, and which link universes arrived since
// the last look.
class CountingSink {
 public:
  explicit CountingSink(bool link) : link_(link) {
    socket_.request_receive_buffer(8 * 1024 * 1024);
    socket_.bind({*parse_ipv4("127.0.0.1"), 0});
    port_ = socket_.local_endpoint().port;
    reader_ = std::thread([this] { read(); });
  }
  ~CountingSink() {
    keep_reading_.store(false);
    reader_.join();
  }
  std::uint16_t port() const { return port_; }

  struct Interval {
    std::uint64_t datagrams = 0;
    std::size_t universes = 0;
  };
  Interval take_interval() {
    const std::lock_guard lock(mutex_);
    Interval interval{datagrams_, seen_.count()};
    datagrams_ = 0;
    seen_.reset();
    return interval;
  }

 private:
  void read() {
    std::vector<std::uint8_t> buffer(2048);
    while (keep_reading_.load()) {
      pollfd wait{socket_.native_handle(), POLLIN, 0};
      if (::poll(&wait, 1, 20) <= 0) continue;
      ReceivedDatagram datagram;
      while (!socket_.try_receive(buffer, datagram)) {
        const std::lock_guard lock(mutex_);
        ++datagrams_;
        if (link_ && datagram.size >= 2) seen_.set(static_cast<std::size_t>(buffer[0] << 8 | buffer[1]));
      }
    }
  }

  const bool link_;
  UdpSocket socket_;
  std::uint16_t port_ = 0;
  std::atomic<bool> keep_reading_{true};
  std::mutex mutex_;
  std::uint64_t datagrams_ = 0;
  std::bitset<0x10000> seen_;
  std::thread reader_;
};

// ArtDmx at a steady rate, universe after universe, the first channel counting up.
class Traffic {
 public:
  Traffic(std::uint16_t port, std::uint32_t rate, std::uint32_t universes)
      : target_{*parse_ipv4("127.0.0.1"), port}, rate_(rate), universes_(universes) {
    thread_ = std::thread([this] { run(); });
  }
  ~Traffic() {
    keep_sending_.store(false);
    thread_.join();
  }
  std::uint64_t sent() const { return sent_.load(); }

 private:
  void run() {
    UdpSocket socket;
    std::vector<std::uint8_t> channels(DMX_CHANNELS, 0);
    const auto tick = 1ms;
    const std::uint64_t per_tick_scaled = rate_;  // datagrams per second; spread over 1000 ticks
    std::uint64_t owed_scaled = 0;
    std::uint64_t n = 0;
    auto next = Clock::now();
    while (keep_sending_.load()) {
      owed_scaled += per_tick_scaled;
      for (; owed_scaled >= 1000; owed_scaled -= 1000, ++n) {
        channels[0] = static_cast<std::uint8_t>(n / universes_);
        channels[1] = static_cast<std::uint8_t>(n);
        const auto datagram =
            encode_artdmx(static_cast<std::uint8_t>(n), static_cast<UniverseId>(n % universes_), channels);
        if (!socket.send_to(datagram, target_)) sent_.fetch_add(1, std::memory_order_relaxed);
      }
      next += tick;
      std::this_thread::sleep_until(next);
    }
  }

  Ipv4Endpoint target_;
  std::uint32_t rate_;
  std::uint32_t universes_;
  std::atomic<bool> keep_sending_{true};
  std::atomic<std::uint64_t> sent_{0};
  std::thread thread_;
};

// Datagrams the kernel dropped at sockets bound to `port`: the receiver fell behind.
std::uint64_t kernel_drops(std::uint16_t port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // headings
  std::uint64_t drops = 0;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    if (!local.ends_with(wanted)) continue;
    std::string field;
    std::uint64_t last = 0;
    while (fields >> field) last = std::strtoull(field.c_str(), nullptr, 10);
    drops += last;  // the last column
  }
  return drops;
}

std::uint16_t free_port() {
  UdpSocket probe;
  probe.bind({*parse_ipv4("127.0.0.1"), 0});
  return probe.local_endpoint().port;
}

int run(int seconds, std::uint32_t rate, std::uint32_t universes) {
  CountingSink output(false);
  CountingSink link(true);
  SoakHost host;
  host.set_link_target({"127.0.0.1", std::to_string(link.port())});
  std::atomic<std::uint64_t> diagnostic_lines{0};

  EngineOptions options;
  options.receivers.artnet.port = free_port();
  options.receivers.artnet.poll_target = {*parse_ipv4("127.0.0.1"), output.port()};
  options.receivers.sacn.port = free_port();
  options.output_port = output.port();
  options.diagnostics = [&](const std::string&) { diagnostic_lines.fetch_add(1); };
  options.receivers.artnet.diagnostics = options.diagnostics;
  options.receivers.sacn.diagnostics = options.diagnostics;
  const std::uint16_t artnet_port = options.receivers.artnet.port;

  LumivaneEngine engine(host, options);
  engine.settings().monitor_net.store(GENERATOR_FIRST_UNIVERSE / 256 + 1);
  engine.output_settings().set_palette_slot(0, Rgb{255, 0, 0});
  engine.output_settings().set_palette_slot(1, Rgb{0, 0, 255});
  engine.output_settings().ai_amount.store(GENERATOR_AMOUNT);
  engine.toggle_ai();

  const auto start_run = [&] {
    engine.start_app("127.0.0.1", Protocol::ArtNet);
    while (!engine.is_running()) host.pump(1ms);
  };
  start_run();
  Traffic traffic(artnet_port, rate, universes);

  std::printf("# soak: %d s, %u ArtDmx/s across %u universes, STOP+START every %lld s\n", seconds, rate,
              universes, static_cast<long long>(RESTART_EVERY.count()));
  std::printf("%6s %9s %5s %7s %10s %10s %9s %9s %6s %6s %6s %8s %9s\n", "t_s", "rss_kib", "fds", "threads",
              "sent", "drops", "link_dg", "link_uni", "cache", "fresh", "devs", "restarts", "bg_thr");

  const auto began = Clock::now();
  const auto end = began + std::chrono::seconds(seconds);
  // Samples fall one second after a restart, blackouts half-way between samples, so that
  // every sample sees the same set of threads.
  auto next_restart = began + RESTART_EVERY;
  auto next_sample = began + 1s;
  auto next_blackout = began + BLACKOUT_EVERY / 2;
  auto next_refresh = began;
  std::uint64_t restarts = 0;
  std::uint64_t earlier_drops = 0;
  std::vector<ProcessCounters> samples;
  bool healthy = true;

  while (Clock::now() < end) {
    host.pump(1ms);
    const auto now = Clock::now();
    if (now >= next_refresh) {
      // What the display refresh does: the activity snapshot, and the device table on request.
      next_refresh += REFRESH_EVERY;
      [[maybe_unused]] const auto snapshot = engine.state().snapshot(GENERATOR_FIRST_UNIVERSE / 256, 0, 1);
      if (engine.state().take_dev_update_request()) {
        [[maybe_unused]] const auto rows = engine.state().devices();
      }
    }
    if (now >= next_restart) {
      next_restart += RESTART_EVERY;
      earlier_drops += kernel_drops(artnet_port);  // each run's socket counts its own
      engine.stop_app();
      start_run();
      ++restarts;
    }
    if (now >= next_blackout) {
      next_blackout += BLACKOUT_EVERY;
      engine.do_uni_blackout(15, "127.0.0.1");
    }
    if (now >= next_sample) {
      next_sample += SAMPLE_EVERY;
      const auto counters = ProcessCounters::now();
      const auto interval = link.take_interval();
      const auto cache = engine.state().cache_snapshot();
      std::size_t fresh = 0;
      const double stamp_now = engine.state().now();
      for (UniverseId u = 0; u < universes; ++u) {
        const auto seen = engine.state().last_seen(u);
        fresh += seen && stamp_now - *seen < 2.0 ? 1 : 0;
      }
      const auto devices = engine.state().devices();
      std::printf("%6.0f %9llu %5zu %7zu %10llu %10llu %9llu %9zu %6zu %6zu %6zu %8llu %9zu\n",
                  std::chrono::duration<double>(now - began).count(),
                  static_cast<unsigned long long>(counters.rss_bytes / 1024), counters.open_fds,
                  counters.threads, static_cast<unsigned long long>(traffic.sent()),
                  static_cast<unsigned long long>(earlier_drops + kernel_drops(artnet_port)),
                  static_cast<unsigned long long>(interval.datagrams), interval.universes, cache.size(),
                  fresh, devices.size(), static_cast<unsigned long long>(restarts),
                  engine.background_threads());
      std::fflush(stdout);

      // The first sample has seen one restart; compare all later ones with the second.
      if (!samples.empty() && interval.universes < universes + GENERATOR_AMOUNT) {
        std::printf("# FAULT: the link forwarded only %zu universes in the last interval\n",
                    interval.universes);
        healthy = false;
      }
      if (cache.size() < universes + GENERATOR_AMOUNT || fresh != universes) {
        std::printf("# FAULT: the cache holds %zu universes, %zu of %u seen lately\n", cache.size(), fresh,
                    universes);
        healthy = false;
      }
      const bool sender_known = std::ranges::any_of(
          devices, [](const DeviceRow& row) { return row.ip == "127.0.0.1" && row.info.is_sender; });
      if (!sender_known) {
        std::printf("# FAULT: the traffic's source is missing from the devices\n");
        healthy = false;
      }
      samples.push_back(counters);
    }
  }

  if (samples.size() >= 3) {
    const auto& reference = samples[1];
    const auto& last = samples.back();
    if (last.open_fds != reference.open_fds || last.threads != reference.threads) {
      std::printf("# FAULT: descriptors %zu -> %zu, threads %zu -> %zu\n", reference.open_fds, last.open_fds,
                  reference.threads, last.threads);
      healthy = false;
    }
    if (last.rss_bytes > reference.rss_bytes + MAX_RSS_GROWTH) {
      std::printf("# FAULT: resident memory grew from %llu to %llu KiB\n",
                  static_cast<unsigned long long>(reference.rss_bytes / 1024),
                  static_cast<unsigned long long>(last.rss_bytes / 1024));
      healthy = false;
    }
  }
  engine.stop_app();
  std::printf("# %s after %llu restarts, %llu ArtDmx sent, %llu log lines, %llu diagnostic lines\n",
              healthy ? "held" : "FAILED", static_cast<unsigned long long>(restarts),
              static_cast<unsigned long long>(traffic.sent()),
              static_cast<unsigned long long>(host.log_lines()),
              static_cast<unsigned long long>(diagnostic_lines.load()));
  return healthy ? 0 : 1;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
  const auto rate = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 50'000);
  const auto universes = static_cast<std::uint32_t>(argc > 3 ? std::atoi(argv[3]) : 512);
  if (seconds <= 0 || rate == 0 || universes == 0 || universes > 0x1000) {
    std::cerr << "usage: soak_driver [seconds] [datagrams per second] [universes, at most 4096]\n";
    return 2;
  }
  if (!lumivane::testing::network_is_isolated()) {
    std::cerr << "soak_driver: not in an isolated network namespace; run it through tools/soak.sh\n";
    return 2;
  }
  return lumivane::run(seconds, rate, universes);
}
