// SPDX-License-Identifier: Apache-2.0
#include "display/grid_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace lumivane {
namespace {

TEST(GridGeometry, SquaresSitInTwoRowsOfEight) {
  const int columns[] = {2, 57, 112, 167, 222, 277, 332, 387};
  for (int i = 0; i < GRID_SQUARES; ++i) {
    SCOPED_TRACE(i);
    const Rect square = grid_square(i);
    EXPECT_EQ(square.x, columns[i % 8]);
    EXPECT_EQ(square.y, i < 8 ? 5 : 36);
    EXPECT_EQ(square.right(), square.x + 52);
    EXPECT_EQ(square.bottom(), i < 8 ? 33 : 64);
    EXPECT_EQ(grid_label_centre(i), (Point{square.x + 26, square.y + 14}));
  }
}

TEST(GridGeometry, ClicksHitTheSquareThatIsPainted) {
  for (int i = 0; i < GRID_SQUARES; ++i) {
    SCOPED_TRACE(i);
    const Rect square = grid_square(i);
    EXPECT_EQ(grid_square_at({square.x, square.y}), i);
    EXPECT_EQ(grid_square_at({square.right() - 1, square.bottom() - 1}), i);
    EXPECT_EQ(grid_square_at(grid_label_centre(i)), i);
  }
  const std::vector<Point> outside = {
      {54, 10}, {56, 10},  // gap between columns 0 and 1
      {10, 33}, {10, 35},  // gap between the rows
      {1, 5},   {2, 4},   {439, 5}, {10, 64}, {-3, -3},
  };
  for (const Point p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(grid_square_at(p), std::nullopt);
  }
}

TEST(PixelGeometry, SquaresSpanTheCanvasFromTenToTheLastRow) {
  EXPECT_EQ(pixel_square(0), (Rect{10, 10, PX_W, PX_H}));
  EXPECT_EQ(pixel_square(1), (Rect{33, 10, 21, 21}));
  EXPECT_EQ(pixel_square(19).right(), 468);
  EXPECT_EQ(pixel_square(20), (Rect{10, 33, 21, 21}));
  EXPECT_EQ(pixel_square(169), (Rect{217, 194, 21, 21}));
  EXPECT_EQ(pixel_square(169).bottom(), 215);
}

TEST(PixelGeometry, PointerToPixel) {
  struct Case {
    Point p;
    std::optional<int> pixel;
  };
  const Case cases[] = {
      {{31, 10}, 0},  // the gap right of a square belongs to it
      {{33, 10}, 1},
      {{9, 40}, std::nullopt},     // left of the grid: floor division gives column -1
      {{250, 200}, std::nullopt},  // row 8, column 10: the empty part of the ninth row
      {{470, 20}, std::nullopt},   // column 20
      {{10, 10}, 0},
      {{32, 32}, 0},
      {{33, 33}, 21},
      {{469, 10}, 19},
      {{239, 216}, 169},
      {{240, 200}, std::nullopt},
      {{10, 217}, std::nullopt},
      {{12, 9}, std::nullopt},
      {{0, 0}, std::nullopt},
      {{-13, -13}, std::nullopt},  // truncating division would make this column 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(pixel_at(c.p), c.pixel);
  }
}

TEST(PixelGeometry, EveryPaintedSquareAnswersForItself) {
  for (int p = 0; p < PIXEL_COUNT; ++p) {
    SCOPED_TRACE(p);
    const Rect square = pixel_square(p);
    EXPECT_EQ(pixel_at({square.x, square.y}), p);
    EXPECT_EQ(pixel_at({square.right() - 1, square.bottom() - 1}), p);
    EXPECT_EQ(pixel_at({square.right() + PX_P - 1, square.bottom() + PX_P - 1}), p);
  }
}

TEST(PixelGeometry, ChannelsAndHoverText) {
  struct Case {
    int pixel;
    int stride;
    ChannelRange channels;
    const char* text;
  };
  const Case cases[] = {
      {0, 3, {1, 3}, "Px: 1\nCh: 1-3"},
      {1, 3, {4, 6}, "Px: 2\nCh: 4-6"},
      {169, 3, {508, 510}, "Px: 170\nCh: 508-510"},
      {169, 4, {677, 680}, "Px: 170\nCh: 677-680"},
      {127, 4, {509, 512}, "Px: 128\nCh: 509-512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pixel_channels(c.pixel, c.stride), c.channels);
    EXPECT_EQ(pixel_hover_text(c.pixel, c.stride), c.text);
  }
}

TEST(Tooltip, GoesBelowRightAndFlipsAtTheWindowEdges) {
  struct Case {
    Point pointer;
    Size window;
    Point place;
  };
  const Case cases[] = {
      {{100, 100}, {540, 400}, {115, 115}}, {{460, 100}, {540, 400}, {375, 115}},
      {{445, 100}, {540, 400}, {460, 115}},  // reaching the edge exactly still fits
      {{446, 100}, {540, 400}, {361, 115}}, {{100, 335}, {540, 400}, {115, 350}},
      {{100, 336}, {540, 400}, {115, 286}}, {{500, 390}, {540, 400}, {415, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    EXPECT_EQ(tooltip_position(c.pointer, c.window), c.place);
  }
}

TEST(MouseWheel, WholeUnitsWithTheRemainderKept) {
  struct Case {
    const char* name;
    std::vector<int> deltas;
    std::vector<int> units;
  };
  const Case cases[] = {
      {"wheel notches", {120, -240, 360}, {-1, 2, -3}},
      {"touchpad steps add up to a unit", {40, 40, 40, 40}, {0, 0, -1, 0}},
      {"remainder carried past a unit", {100, 100, 100}, {0, -1, -1}},
      {"small steps downwards", {-30, -30, -30, -30, -30}, {0, 0, 0, 1, 0}},
      {"reversing drops the remainder", {100, -20, -100}, {0, 0, 1}},
      {"no delta", {0, 0}, {0, 0}},
      {"extremes", {INT_MIN, INT_MAX}, {17895697, -17895697}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WheelAccumulator wheel;
    std::vector<int> units;
    for (const int delta : c.deltas) units.push_back(wheel.units_for(delta));
    EXPECT_EQ(units, c.units);
  }
}

}  // namespace
}  // namespace lumivane
