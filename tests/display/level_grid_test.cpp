// SPDX-License-Identifier: Apache-2.0
#include "display/level_grid.h"

#include <gtest/gtest.h>

#include <set>

namespace lumivane {
namespace {

TEST(LevelGrid, ThirtyTwoCellsToARowSixteenRows) {
  EXPECT_EQ(level_cell(0), (Rect{2, 2, 30, 27}));
  EXPECT_EQ(level_cell(1), (Rect{33, 2, 30, 27}));
  EXPECT_EQ(level_cell(31).right(), 2 + 31 * 31 + 30);
  EXPECT_EQ(level_cell(32), (Rect{2, 30, 30, 27}));
  EXPECT_EQ(level_cell(511), (Rect{2 + 31 * 31, 2 + 15 * 28, 30, 27}));
  EXPECT_EQ(level_value_area(32), (Rect{2, 40, 30, 17}));
  // The level is written above the winner's mark, which closes the cell at its bottom.
  EXPECT_EQ(level_text_area(32), (Rect{2, 40, 30, 14}));
  EXPECT_EQ(level_owner_mark(32), (Rect{2, 54, 30, 3}));
  EXPECT_EQ(level_owner_mark(32).bottom(), level_cell(32).bottom());
  const Size size = level_grid_size();
  EXPECT_EQ(size.width, level_cell(511).right() + LEVEL_MARGIN);
  EXPECT_EQ(size.height, level_cell(511).bottom() + LEVEL_MARGIN);
}

TEST(LevelGrid, HoverFindsThePaintedCell) {
  std::set<int> seen;
  for (int i = 0; i < 512; ++i) {
    const Rect cell = level_cell(i);
    EXPECT_EQ(level_cell_at({cell.x, cell.y}), i);
    EXPECT_EQ(level_cell_at({cell.right() - 1, cell.bottom() - 1}), i);
    seen.insert(*level_cell_at({cell.x + 15, cell.y + 20}));
  }
  EXPECT_EQ(seen.size(), 512u);
  const Point outside[] = {{1, 10}, {10, 1}, {32, 10}, {10, 29}, {-40, 10}, {10, -40}, {995, 10}, {10, 451}};
  for (const Point p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(level_cell_at(p), std::nullopt);
  }
}

TEST(LevelGrid, ShadeRisesFromTheCanvasToCyan) {
  constexpr Rgb canvas{0x1e, 0x1e, 0x1e};
  constexpr Rgb cyan{0x00, 0xcc, 0xff};
  EXPECT_EQ(level_shade(0, canvas, cyan), canvas);
  EXPECT_EQ(level_shade(255, canvas, cyan), cyan);
  EXPECT_EQ(level_shade(128, canvas, cyan), (Rgb{15, 117, 143}));
  for (int level = 1; level < 256; ++level) {
    EXPECT_GE(level_shade(static_cast<std::uint8_t>(level), canvas, cyan).b,
              level_shade(static_cast<std::uint8_t>(level - 1), canvas, cyan).b);
  }
  EXPECT_FALSE(level_text_dark(127));
  EXPECT_TRUE(level_text_dark(128));
}

}  // namespace
}  // namespace lumivane
