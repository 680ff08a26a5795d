// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "support/peer_fixtures.h"
#include "support/udp_capture.h"

namespace lumivane::testing {

// Every port the engine uses, moved onto loopback listeners and free ports, and the
// diagnostic lines it printed.
struct Wire {
  UdpCapture polls;   // where ArtPoll goes
  UdpCapture output;  // where the run's sender and the one-shot senders send
  UdpCapture link;    // the external link's target
  UdpCapture sacn_output;  // where the tools send E1.31, unicast to 127.0.0.1
  std::vector<std::uint16_t> ports = free_udp_ports(2);
  std::uint16_t artnet_port = ports[0];
  std::uint16_t sacn_port = ports[1];
  std::vector<std::string> diagnostics;
  std::mutex mutex;
  // The disk a saved recording is flushed to: the real one until a test stands in its own
  // (before the recording starts).
  FileSync recording_sync = sync_to_disk;
  // The wall clock's time when a recording starts, which its datagrams' times count from.
  static constexpr std::int64_t WALL_CLOCK_NS = 1'765'000'000'000'000'000;  // December 2025

  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex);
    return diagnostics;
  }

  EngineOptions options() {
    EngineOptions options;
    options.receivers.artnet.port = artnet_port;
    options.receivers.artnet.poll_target = {*parse_ipv4("127.0.0.1"), polls.port()};
    options.receivers.sacn.port = sacn_port;
    options.output_port = output.port();
    options.wall_clock = [] { return WALL_CLOCK_NS; };
    options.recording_sync = [this](int descriptor) { return recording_sync(descriptor); };
    options.sacn_output_port = sacn_output.port();
    // Names are never looked up: "console.example" stands for loopback, anything else for none.
    options.resolve_sacn_destination = [](const std::string& name) -> std::optional<Ipv4Address> {
      if (name == "console.example") return parse_ipv4("127.0.0.1");
      return parse_ipv4(name);
    };
    const DiagnosticSink sink = [this](const std::string& line) {
      const std::lock_guard lock(mutex);
      diagnostics.push_back(line);
    };
    options.receivers.artnet.diagnostics = sink;
    options.receivers.sacn.diagnostics = sink;
    options.diagnostics = sink;
    return options;
  }
};

class EngineFixture : public ::testing::Test {
 protected:
  Wire wire_;
  FakeHost host_;
  LumivaneEngine engine_{host_, wire_.options()};

  EngineFixture() { host_.set_link_target({"127.0.0.1", std::to_string(wire_.link.port())}); }

  void start(const std::string& ip = "127.0.0.1", Protocol protocol = Protocol::ArtNet) {
    ASSERT_TRUE(engine_.start_app(ip, protocol));
    // The start worker logs its line before posting the switch to running: wait for both,
    // so that a test's own log lines come after it.
    const std::string starting =
        "Starting " + std::string(protocol_text(protocol)) + " Monitor on " + ip + "...";
    ASSERT_TRUE(host_.pump_until([&] {
      const auto lines = host_.log_lines();
      return engine_.is_running() && std::find(lines.begin(), lines.end(), starting) != lines.end();
    }));
  }
  // START's poll goes out through the run's receiver, which the start worker puts in place
  // after it has bound it (its bind line and its first packets come before that). With the
  // link forwarding, the worker has ended when the link's thread is the only one left.
  void wait_for_run_receiver() {
    ASSERT_TRUE(host_.pump_until([&] { return engine_.background_threads() == 1; }));
  }
  // Sends until the engine has seen it: the receiver is built on the start worker.
  void deliver_until(const std::vector<std::uint8_t>& datagram, std::uint16_t port,
                     const std::function<bool()>& seen) {
    for (int i = 0; i < 200 && !seen(); ++i) {
      send_to_loopback(port, datagram);
      host_.pump_until(seen, 10ms);
    }
    ASSERT_TRUE(seen()) << ::testing::PrintToString(wire_.diagnostics)
                        << ::testing::PrintToString(host_.log_lines());
  }
};

}  // namespace lumivane::testing
