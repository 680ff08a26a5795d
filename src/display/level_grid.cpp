// SPDX-License-Identifier: Apache-2.0
#include "display/level_grid.h"

namespace lumivane {

namespace {

constexpr int PITCH_X = LEVEL_CELL_W + LEVEL_GAP;
constexpr int PITCH_Y = LEVEL_CELL_H + LEVEL_GAP;

std::uint8_t mix(std::uint8_t low, std::uint8_t high, int level) {
  return static_cast<std::uint8_t>((low * (255 - level) + high * level + 127) / 255);
}

}  // namespace

Rect level_cell(int index) {
  const int column = index % LEVEL_COLUMNS;
  const int row = index / LEVEL_COLUMNS;
  return {LEVEL_MARGIN + PITCH_X * column, LEVEL_MARGIN + PITCH_Y * row, LEVEL_CELL_W, LEVEL_CELL_H};
}

Rect level_value_area(int index) {
  const Rect cell = level_cell(index);
  return {cell.x, cell.y + LEVEL_NUMBER_H, cell.width, cell.height - LEVEL_NUMBER_H};
}

Rect level_text_area(int index) {
  const Rect value = level_value_area(index);
  return {value.x, value.y, value.width, value.height - LEVEL_MARK_H};
}

Rect level_owner_mark(int index) {
  const Rect value = level_value_area(index);
  return {value.x, value.bottom() - LEVEL_MARK_H, value.width, LEVEL_MARK_H};
}

Size level_grid_size() {
  return {2 * LEVEL_MARGIN + PITCH_X * LEVEL_COLUMNS - LEVEL_GAP,
          2 * LEVEL_MARGIN + PITCH_Y * LEVEL_ROWS - LEVEL_GAP};
}

std::optional<int> level_cell_at(Point p) {
  // Checked before dividing, so that points left of or above the grid never round into it.
  if (p.x < LEVEL_MARGIN || p.y < LEVEL_MARGIN) return std::nullopt;
  const int column = (p.x - LEVEL_MARGIN) / PITCH_X;
  const int row = (p.y - LEVEL_MARGIN) / PITCH_Y;
  if (column >= LEVEL_COLUMNS || row >= LEVEL_ROWS) return std::nullopt;
  const int index = row * LEVEL_COLUMNS + column;
  if (!level_cell(index).contains(p)) return std::nullopt;  // in a gap
  return index;
}

Rgb level_shade(std::uint8_t level, Rgb low, Rgb high) {
  return {mix(low.r, high.r, level), mix(low.g, high.g, level), mix(low.b, high.b, level)};
}

bool level_text_dark(std::uint8_t level) { return level >= 128; }

}  // namespace lumivane
