// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "datagram_collector.h"
#include "engine/engine_fixture.h"
#include "process_counters.h"

namespace lumivane::testing {

// The engine on loopback as the engine tests run it, but with its output and its link
// read by collector threads, so that long runs lose nothing, and with the engine itself
// held by pointer, so that a test can destroy it in the middle of everything.
class StressFixture : public ::testing::Test {
 protected:
  DatagramCollector output_;
  DatagramCollector link_;
  Wire wire_;
  FakeHost host_;
  std::unique_ptr<LumivaneEngine> engine_;

  StressFixture() {
    host_.set_link_target({"127.0.0.1", std::to_string(link_.port())});
    engine_ = std::make_unique<LumivaneEngine>(host_, options());
  }

  EngineOptions options() {
    EngineOptions options = wire_.options();
    options.output_port = output_.port();
    return options;
  }

  LumivaneEngine& engine() { return *engine_; }

  void start(const std::string& ip = "127.0.0.1", Protocol protocol = Protocol::ArtNet) {
    ASSERT_TRUE(engine().start_app(ip, protocol));
    ASSERT_TRUE(host_.pump_until([&] { return engine().is_running(); }));
  }

  // Runs posted work until the engine's background threads are down to `n`.
  bool settle_to_threads(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return host_.pump_until([&] { return engine().background_threads() == n; }, timeout);
  }

  std::size_t diagnostics_count(const std::string& line) {
    const auto lines = wire_.lines();
    return static_cast<std::size_t>(std::ranges::count(lines, line));
  }

  // Waits until the process is back to `baseline` descriptors and threads: every thread
  // the engine started has ended and every socket it opened is closed.
  static ::testing::AssertionResult back_to(const ProcessCounters& baseline) {
    ProcessCounters now;
    for (int i = 0; i < 500; ++i) {
      now = ProcessCounters::now();
      if (now.open_fds == baseline.open_fds && now.threads == baseline.threads) {
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "descriptors " << baseline.open_fds << " -> " << now.open_fds
                                         << ", threads " << baseline.threads << " -> " << now.threads;
  }
};

}  // namespace lumivane::testing
