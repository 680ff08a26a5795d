// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "support/udp_capture.h"

namespace lumivane::testing {

// The two ends of the pair: side A holds 2.0.0.1/8 on its veth, side B 2.0.0.2/8, each
// with the interface's broadcast address 2.255.255.255.
inline constexpr const char* NETNS_A_ADDRESS = "2.0.0.1";
inline constexpr const char* NETNS_B_ADDRESS = "2.0.0.2";

// What one side runs inside its namespace, in a child process of the test: it calls ready()
// once it listens, and answers what went wrong, or an empty text when all went well.
// Test assertions do not reach the parent from there; the answer does.
using NetnsSide = std::function<std::string(const std::function<void()>& ready)>;

struct NetnsOutcome {
  std::string setup_error;  // empty when both namespaces were made, joined and run
  std::string side_a;
  std::string side_b;
};

// Runs two sides in two fresh network namespaces joined by a veth pair. Side B starts first;
// side A starts once B has called ready() (or finished). Only the children's namespaces are
// configured; the caller's is left alone. Children that overrun `timeout` are killed.
NetnsOutcome run_in_netns_pair(const NetnsSide& side_a, const NetnsSide& side_b,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the pair and fails the calling test with what went wrong: the setup, or what either
// side answered.
void expect_netns_pair_runs_clean(const NetnsSide& side_a, const NetnsSide& side_b,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Making namespaces and veth pairs needs root and the ip and nsenter tools.
bool netns_pair_supported();

// Asks `done` every 20 ms until it holds (true) or `timeout` has passed (false): how a side,
// which has no event loop, waits for what another process does.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace lumivane::testing

// Skips the calling test where it could reach a real network or cannot make namespaces.
#define SKIP_UNLESS_NETNS_PAIR()                                                           \
  do {                                                                                     \
    SKIP_UNLESS_ISOLATED();                                                                \
    if (!::lumivane::testing::netns_pair_supported())                                      \
      GTEST_SKIP() << "making network namespaces needs root and the ip and nsenter tools"; \
  } while (0)
