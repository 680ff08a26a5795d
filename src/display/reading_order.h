// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "display/grid_geometry.h"

namespace lumivane {

// The order a reader takes boxes laid out in rows: row by row from the top, left to right
// within a row. A box belongs to the row of the box above it when their vertical middles
// fall within each other's height, so a caption, a field and a taller button beside them
// read as one row. Answers the boxes' indices.
std::vector<std::size_t> reading_order(std::span<const Rect> boxes);

}  // namespace lumivane
