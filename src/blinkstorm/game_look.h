// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "blinkstorm/random_source.h"
#include "core/rgb.h"

namespace lumivane::blinkstorm {

// "#rgb", "#rrggbb" or one of the X11 colour names the game uses. X11 names, not the web's:
// X11 "purple" is #a020f0 where the web's is #800080.
std::optional<Rgb> colour_value(std::string_view text);

// The boss picture turned by this angle (degrees, counter-clockwise) is frame 0 to 35 of
// the prepared turns, one per 10 degrees; negative angles of the sway wrap round.
int boss_frame_index(double angle);

inline constexpr int BOSS_FRAMES = 36;

// Drawn afresh every frame while the beam fires: the outer colour and whether the wide
// dotted line shows.
struct BeamLook {
  std::string_view outer_color;
  bool dotted_line = false;
};
BeamLook pick_beam_look(RandomSource& random);

// Share of the boss's health bar drawn green: never below 0.
double health_ratio(double hp, double max_hp);

}  // namespace lumivane::blinkstorm
