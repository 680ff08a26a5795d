// SPDX-License-Identifier: Apache-2.0
#include "monitor/sequence_rule.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

struct StepCase {
  int last;
  int next;
  SequenceStep expected;
};

// E1.31: 0 to 19 behind is out of order; 20 behind counts as a restart; 255 wraps to 0.
TEST(SequenceRule, E131WindowAtItsEdges) {
  const StepCase cases[] = {
      {10, 11, SequenceStep::Next},       {10, 10, SequenceStep::OutOfOrder},  // 0 behind: a repeat
      {30, 11, SequenceStep::OutOfOrder},                                      // 19 behind
      {30, 10, SequenceStep::Jump},                                            // 20 behind
      {10, 12, SequenceStep::Jump},       {255, 0, SequenceStep::Next},        // wrap
      {250, 4, SequenceStep::Jump},       {5, 250, SequenceStep::OutOfOrder},  // 11 behind across the wrap
      {5, 241, SequenceStep::Jump},                                            // 20 behind across the wrap
      {0, 128, SequenceStep::Jump},       {0, 129, SequenceStep::Jump},        // half the ring either way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " then " + std::to_string(c.next));
    EXPECT_EQ(e131_sequence_step(static_cast<std::uint8_t>(c.last), static_cast<std::uint8_t>(c.next)),
              c.expected);
  }
}

// ArtDmx counts 1 to 255 and then 1 again; 0 is "not used" and never judged.
TEST(SequenceRule, ArtDmxSkipsZeroAndWrapsFrom255To1) {
  const StepCase cases[] = {
      {255, 1, SequenceStep::Next},     {0, 7, SequenceStep::Next},         {7, 0, SequenceStep::Next},
      {9, 9, SequenceStep::OutOfOrder}, {2, 238, SequenceStep::OutOfOrder},  // 19 behind across the wrap
      {2, 237, SequenceStep::Jump},     {100, 103, SequenceStep::Jump},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " then " + std::to_string(c.next));
    EXPECT_EQ(artdmx_sequence_step(static_cast<std::uint8_t>(c.last), static_cast<std::uint8_t>(c.next)),
              c.expected);
  }
}

}  // namespace
}  // namespace lumivane
