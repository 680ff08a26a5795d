// SPDX-License-Identifier: Apache-2.0
#include "network/gather_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// One wake and what the rule should say after it.
struct Step {
  std::chrono::nanoseconds waited;
  std::size_t read;
  bool left_some;
  bool gathers;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
};

// A console's universe set every 22.7 ms: the first datagram ends a long wait, the rest
// follow within microseconds.
const std::vector<Case> CASES = {
    {"a dense stream gathers after every wake",
     {{50us, 1, false, true}, {0us, 10, false, true}, {499us, 3, false, true}}},
    {"lone datagrams are read as they come",
     {{22700us, 1, false, false}, {22700us, 1, false, false}, {1ms, 1, false, false}}},
    {"the first burst is learnt from its second wake; later bursts gather from their first",
     {{22700us, 1, false, false},  // looks like a lone datagram
      {20us, 3, false, true},      // more within GATHER: a burst
      {0us, 200, false, true},
      {0us, 120, false, true},
      {22000us, 1, false, true},   // the next burst's first datagram
      {0us, 250, false, true},
      {22500us, 2, false, true}}},
    {"a gather that found nothing makes long waits lone again",
     {{22700us, 1, false, false},
      {20us, 3, false, true},
      {22700us, 1, false, true},    // gathers, but nothing follows
      {1000ms, 1, false, false},    // a long wait after a long wait: lone
      {1000ms, 1, false, false},
      {10us, 2, false, true}}},     // bursting again: learnt anew
    {"a socket that still holds datagrams is read again at once, not gathered for",
     {{50us, 64, true, false}, {0us, 64, true, false}, {0us, 5, false, true}}},
    {"a wake that read nothing neither gathers nor teaches",
     {{22700us, 1, false, false},
      {20us, 3, false, true},
      {5us, 0, false, false},       // a posted task
      {3000ms, 0, false, false},    // a stop
      {22700us, 1, false, true}}},  // still taken for a burst's start
    {"exactly GATHER is a long wait; just under it is dense",
     {{GatherRule::GATHER, 1, false, false},
      {GatherRule::GATHER, 1, false, false},
      {GatherRule::GATHER - 1ns, 1, false, true}}},
};

TEST(GatherRule, GathersAfterDenseWakesAndAfterTheStartsOfBursts) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    GatherRule rule;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("wake " + std::to_string(i));
      const Step& step = c.steps[i];
      EXPECT_EQ(rule.gather_after({step.waited, step.read, step.left_some}), step.gathers);
    }
  }
}

}  // namespace
}  // namespace lumivane
