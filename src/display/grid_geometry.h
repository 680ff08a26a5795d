// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include <optional>
#include <string>

namespace lumivane {

// Canvas coordinates in pixels from the top-left corner, y growing downwards. A rectangle
// holds its top and left edges but not its bottom and right ones, so squares that touch
// never claim the same pixel.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The Sub-Net and Universe grids: 16 squares in two rows of eight, 52 x 28 with 3 px gaps.
inline constexpr int GRID_SQUARES = 16;
inline constexpr int GRID_COLUMNS = 8;
inline constexpr int GRID_LEFT = 2;
inline constexpr int GRID_TOP = 5;
inline constexpr int GRID_SQUARE_W = 52;
inline constexpr int GRID_SQUARE_H = 28;
inline constexpr int GRID_GAP = 3;

// Square `index` (0-15) of a selection grid; painting and clicks both use it.
Rect grid_square(int index);
// Where the square's number is centred.
Point grid_label_centre(int index);
// The square under a point, or nothing in the gaps and margins.
std::optional<int> grid_square_at(Point p);

// The pixel canvas: the first 170 pixels as 21 x 21 squares with 2 px gaps, 20 to a row.
inline constexpr int PIXEL_COUNT = 170;
inline constexpr int PIXEL_COLUMNS = 20;
inline constexpr int PIXEL_MARGIN = 10;
inline constexpr int PX_W = 21;
inline constexpr int PX_H = 21;
inline constexpr int PX_P = 2;

Rect pixel_square(int pixel);
// The pixel a pointer is on. Each pixel answers for its square and the gaps to its right
// and below it, so the pointer never falls between two pixels inside the grid.
std::optional<int> pixel_at(Point p);

// DMX channels (from 1) that carry a pixel when each pixel takes `stride` channels.
struct ChannelRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const ChannelRange&, const ChannelRange&) = default;
};
ChannelRange pixel_channels(int pixel, int stride);

// "Px: {n}" and "Ch: {first}-{last}" on two lines, n counted from 1.
std::string pixel_hover_text(int pixel, int stride);

// Where the hover read-out goes, in main-window coordinates, for a pointer at `pointer`
// (also main-window coordinates). The read-out is taken to be 80 x 50 px without measuring
// it, and moves to the other side of the pointer where it would leave the window.
Point tooltip_position(Point pointer, Size window);

// Scroll units from wheel events: a positive delta (wheel turned away from the user)
// scrolls up, that is negative units; 120 per unit. A touchpad reports a turn in many
// small deltas, so the part of a unit left over is kept for the next event; turning the
// other way drops it, so the view answers the new direction at once.
class WheelAccumulator {
 public:
  int units_for(int delta);

 private:
  std::int64_t remainder_ = 0;  // wider than a delta, so adding one cannot overflow
};

}  // namespace lumivane
