// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>

namespace lumivane::blinkstorm {

// Every colour the game shows, in one place. The rules carry colours as text ("#rrggbb" or
// an X11 name, see colour_value); the window and the painter turn them into Qt's.

inline constexpr const char* BLACK = "#000000";
inline constexpr const char* WHITE = "#ffffff";
inline constexpr const char* RED = "#ff0000";
inline constexpr const char* GREEN = "#00ff00";
inline constexpr const char* BLUE = "#0000ff";
inline constexpr const char* YELLOW = "#ffff00";
inline constexpr const char* CYAN = "#00ffff";
inline constexpr const char* MAGENTA = "#ff00ff";
inline constexpr const char* ORANGE = "#ffa500";
inline constexpr const char* PURPLE = "#a020f0";
inline constexpr const char* GOLD = "#ffd700";
inline constexpr const char* PINK = "#ff0088";
inline constexpr const char* PALE_GREEN = "#88ff88";

// The canvas where nothing is drawn over it, and while a hit flashes it.
inline constexpr const char* CANVAS_BG = "#050505";
inline constexpr const char* FLASH_BG = "#550000";
// Stands in for a background picture that is missing while the backgrounds slide.
inline constexpr const char* SLIDE_BLOCK = "#220000";
// The stars by size, 1 to 3 pixels: the bigger, the brighter.
inline constexpr std::array<const char*, 3> STAR_COLOURS{"#555555", "#aaaaaa", "#ffffff"};
// The beam's outer layer, drawn afresh from these every frame.
inline constexpr std::array<const char*, 4> BEAM_COLOURS{CYAN, WHITE, MAGENTA, YELLOW};

// The information bar above the canvas.
inline constexpr const char* INFO_BAR_BG = BLACK;
inline constexpr const char* SCORE_TEXT = GREEN;
inline constexpr const char* LEVEL_TEXT = YELLOW;
inline constexpr const char* LIVES_TEXT = RED;

// The texts that rise from a picked-up item, and the messages between waves.
inline constexpr const char* HP_UP_TEXT = GREEN;
inline constexpr const char* POWER_UP_TEXT = CYAN;
inline constexpr const char* BEAM_UP_TEXT = PINK;
inline constexpr const char* BOSS_WARNING_TEXT = "red";
inline constexpr const char* LEVEL_MESSAGE_TEXT = "cyan";

}  // namespace lumivane::blinkstorm
