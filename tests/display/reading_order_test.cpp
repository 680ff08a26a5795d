// SPDX-License-Identifier: Apache-2.0
#include "display/reading_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumivane {
namespace {

using ::testing::ElementsAre;

// Rows as the window lays them out: a caption, a field and a taller button beside each
// other, a stack of three small boxes at the right of a taller one.
TEST(ReadingOrder, RowsFromTheTopLeftToRightWithinEach) {
  const Rect boxes[] = {
      {300, 40, 60, 20},   // 0: second row, right
      {10, 42, 50, 16},    // 1: second row, left (a caption a little lower)
      {120, 36, 80, 28},   // 2: second row, a taller button
      {10, 0, 500, 30},    // 3: first row, the whole width
      {10, 70, 200, 100},  // 4: third row, a tall canvas
      {400, 70, 80, 20},   // 5: beside it, a stack of three
      {400, 95, 80, 20},   // 6
      {400, 120, 80, 20},  // 7
  };
  EXPECT_THAT(reading_order(boxes), ElementsAre(3, 1, 2, 0, 4, 5, 6, 7));
}

TEST(ReadingOrder, ColumnsOfAStackReadTopToBottom) {
  const Rect boxes[] = {{0, 40, 10, 10}, {0, 20, 10, 10}, {0, 0, 10, 10}};
  EXPECT_THAT(reading_order(boxes), ElementsAre(2, 1, 0));
  EXPECT_TRUE(reading_order({}).empty());
}

}  // namespace
}  // namespace lumivane
