// SPDX-License-Identifier: Apache-2.0
#include "display/grid_geometry.h"

namespace lumivane {

namespace {

constexpr int GRID_PITCH_X = GRID_SQUARE_W + GRID_GAP;
constexpr int GRID_PITCH_Y = GRID_SQUARE_H + GRID_GAP;
constexpr int PIXEL_PITCH_X = PX_W + PX_P;
constexpr int PIXEL_PITCH_Y = PX_H + PX_P;

constexpr int TOOLTIP_OFFSET = 15;
constexpr int TOOLTIP_W = 80;
constexpr int TOOLTIP_H = 50;
constexpr int TOOLTIP_FLIP_X = 85;
constexpr int TOOLTIP_FLIP_Y = 50;

constexpr int WHEEL_DELTA_PER_UNIT = 120;

// Integer division that rounds towards minus infinity, so that points left of or above
// the grid get negative cells instead of landing in cell 0.
int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

Rect grid_square(int index) {
  const int column = index % GRID_COLUMNS;
  const int row = index / GRID_COLUMNS;
  return {GRID_LEFT + GRID_PITCH_X * column, GRID_TOP + GRID_PITCH_Y * row, GRID_SQUARE_W, GRID_SQUARE_H};
}

Point grid_label_centre(int index) {
  const Rect square = grid_square(index);
  return {square.x + GRID_SQUARE_W / 2, square.y + GRID_SQUARE_H / 2};
}

std::optional<int> grid_square_at(Point p) {
  for (int i = 0; i < GRID_SQUARES; ++i) {
    if (grid_square(i).contains(p)) return i;
  }
  return std::nullopt;
}

Rect pixel_square(int pixel) {
  const int column = pixel % PIXEL_COLUMNS;
  const int row = pixel / PIXEL_COLUMNS;
  return {PIXEL_MARGIN + PIXEL_PITCH_X * column, PIXEL_MARGIN + PIXEL_PITCH_Y * row, PX_W, PX_H};
}

std::optional<int> pixel_at(Point p) {
  const int column = floor_div(p.x - PIXEL_MARGIN, PIXEL_PITCH_X);
  const int row = floor_div(p.y - PIXEL_MARGIN, PIXEL_PITCH_Y);
  if (column < 0 || column >= PIXEL_COLUMNS || row < 0) return std::nullopt;
  const int pixel = row * PIXEL_COLUMNS + column;
  if (pixel >= PIXEL_COUNT) return std::nullopt;
  return pixel;
}

ChannelRange pixel_channels(int pixel, int stride) { return {pixel * stride + 1, pixel * stride + stride}; }

std::string pixel_hover_text(int pixel, int stride) {
  const ChannelRange channels = pixel_channels(pixel, stride);
  return "Px: " + std::to_string(pixel + 1) + "\nCh: " + std::to_string(channels.first) + "-" +
         std::to_string(channels.last);
}

Point tooltip_position(Point pointer, Size window) {
  Point place{pointer.x + TOOLTIP_OFFSET, pointer.y + TOOLTIP_OFFSET};
  if (place.x + TOOLTIP_W > window.width) place.x = pointer.x - TOOLTIP_FLIP_X;
  if (place.y + TOOLTIP_H > window.height) place.y = pointer.y - TOOLTIP_FLIP_Y;
  return place;
}

int WheelAccumulator::units_for(int delta) {
  if ((delta > 0 && remainder_ < 0) || (delta < 0 && remainder_ > 0)) remainder_ = 0;
  remainder_ += delta;
  const std::int64_t units = remainder_ / WHEEL_DELTA_PER_UNIT;  // toward zero
  remainder_ -= units * WHEEL_DELTA_PER_UNIT;
  return static_cast<int>(-units);
}

}  // namespace lumivane
