// SPDX-License-Identifier: Apache-2.0
#include "engine/link_cadence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// One step of a case: the first three fields are passed to after_pass(), the last two are the wait
// it must answer with.
struct Pass {
  std::size_t cached;
  std::size_t changed;
  // Time left from now, not a point in time; it can be negative when the loss is already overdue.
  std::optional<std::chrono::nanoseconds> next_expiry;
  std::chrono::nanoseconds longest;
  bool or_change;
};

// The passes go through one LinkCadence in order, so each expectation depends on the unchanged
// passes before it.
struct Case {
  std::string name;
  std::vector<Pass> passes;
};

constexpr auto PACE = LinkCadence::PASS_INTERVAL;
constexpr auto ROUND = LinkCadence::QUIET_ROUND;
constexpr auto NONE = std::nullopt;

// Worked figures: the third unchanged pass in a row starts the sleep, and any change resets that
// count. A 44 Hz console sends about every 22.7 ms, longer than a 16 ms pass, so one or two
// unchanged passes prove nothing. The big-cache rows fit 256 universes a pass: 4096 / 256 = 16
// passes, and 1 s / 16 = 62.5 ms. In the last case the shorter of round and expiry wins, with -2
// ms raised to 0.
const std::vector<Case> CASES = {
    {"a changing cache keeps the 16 ms pace",
     {{16, 16, NONE, PACE, false}, {16, 3, NONE, PACE, false}, {16, 1, 2s, PACE, false}}},
    {"three unchanged passes in a row, then a sleep until a change or the round",
     {{16, 16, NONE, PACE, false},
      {16, 0, NONE, PACE, false},
      {16, 0, NONE, PACE, false},
      {16, 0, NONE, ROUND, true},
      {16, 0, NONE, ROUND, true}}},
    {"a console at 44 Hz leaves single passes unchanged: the pace holds",
     {{512, 512, NONE, PACE, false},
      {512, 0, NONE, PACE, false},
      {512, 300, NONE, PACE, false},
      {512, 0, NONE, PACE, false},
      {512, 0, NONE, PACE, false},
      {512, 212, NONE, PACE, false}}},
    {"a change after the sleep brings the pace back",
     {{4, 0, NONE, PACE, false},
      {4, 0, NONE, PACE, false},
      {4, 0, NONE, ROUND, true},
      {4, 1, NONE, PACE, false},
      {4, 0, NONE, PACE, false}}},
    {"a round of a big cache still takes a second, at most at the usual pace",
     {{300, 0, NONE, PACE, false},
      {300, 0, NONE, PACE, false},
      {300, 0, NONE, 500ms, true},      // two passes a round
      {4096, 0, NONE, 62500us, true},   // sixteen
      {16384, 0, NONE, PACE, true},     // 64 passes of 15.6 ms would outrun the pace
      {65536, 0, NONE, PACE, true}}},
    {"an empty cache has no round",
     {{0, 0, NONE, PACE, false},
      {0, 0, NONE, PACE, false},
      {0, 0, NONE, LinkCadence::NO_ROUND, true}}},
    {"a source's loss due sooner than the round shortens the sleep, never below nothing",
     {{8, 0, 300ms, PACE, false},
      {8, 0, 300ms, PACE, false},
      {8, 0, 300ms, 300ms, true},
      {8, 0, 5s, ROUND, true},
      {8, 0, -2ms, 0ms, true},
      {0, 0, 2500ms, 2500ms, true}}},
};

TEST(LinkCadence, PacedWhileTheCacheChangesAndAsleepWhenItDoesNot) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    // A fresh cadence for each case keeps one case's run of unchanged passes from leaking into the
    // next.
    LinkCadence cadence;
    for (std::size_t i = 0; i < c.passes.size(); ++i) {
      SCOPED_TRACE("pass " + std::to_string(i));
      const Pass& pass = c.passes[i];
      const LinkWait wait = cadence.after_pass(pass.cached, pass.changed, pass.next_expiry);
      EXPECT_EQ(wait.longest, pass.longest);
      EXPECT_EQ(wait.or_change, pass.or_change);
    }
  }
}

}  // namespace
}  // namespace lumivane
