// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>

#include "core/dmx_types.h"
#include "core/rgb.h"
#include "display/grid_geometry.h"

namespace lumivane {

// The viewer's grid of a universe's 512 levels: 32 cells to a row, 16 rows, channel 1
// top left. Each cell carries its channel number in a strip along its top and its level
// below, on a shade that grows with the level.
inline constexpr int LEVEL_COLUMNS = 32;
inline constexpr int LEVEL_ROWS = 16;
inline constexpr int LEVEL_CELL_W = 30;
inline constexpr int LEVEL_CELL_H = 27;
inline constexpr int LEVEL_NUMBER_H = 10;  // the channel-number strip
inline constexpr int LEVEL_MARK_H = 3;     // the strip in the colour of the source that wins the slot
inline constexpr int LEVEL_GAP = 1;
inline constexpr int LEVEL_MARGIN = 2;

static_assert(LEVEL_COLUMNS * LEVEL_ROWS == static_cast<int>(DMX_CHANNELS));

// Cell of slot `index` (0-511, channel index + 1); painting and hovering both use it.
Rect level_cell(int index);
// The part of the cell that shows the level, below the number strip: shaded by the level,
// with the level written in its upper part (level_text_area) and the winning source's
// colour along its bottom (level_owner_mark), so that the mark never covers the digits.
Rect level_value_area(int index);
Rect level_text_area(int index);
Rect level_owner_mark(int index);
// The whole grid, margins included.
Size level_grid_size();
// The slot under a point, or nothing in the gaps and margins.
std::optional<int> level_cell_at(Point p);

// The shade behind a level: `low` (the canvas colour) at 0, rising in a straight line to
// `high` at 255, so equal steps of level look like equal steps of light.
Rgb level_shade(std::uint8_t level, Rgb low, Rgb high);
// Dark text reads better than white from half level up.
bool level_text_dark(std::uint8_t level);

}  // namespace lumivane
