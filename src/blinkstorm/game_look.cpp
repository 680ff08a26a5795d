// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_look.h"

#include <array>
#include <cmath>
#include <utility>

#include "blinkstorm/game_colours.h"

namespace lumivane::blinkstorm {

namespace {

constexpr std::array<std::pair<std::string_view, Rgb>, 9> X11_COLOURS{{
    {"black", {0x00, 0x00, 0x00}},
    {"white", {0xff, 0xff, 0xff}},
    {"red", {0xff, 0x00, 0x00}},
    {"yellow", {0xff, 0xff, 0x00}},
    {"cyan", {0x00, 0xff, 0xff}},
    {"blue", {0x00, 0x00, 0xff}},
    {"gold", {0xff, 0xd7, 0x00}},
    {"orange", {0xff, 0xa5, 0x00}},
    {"purple", {0xa0, 0x20, 0xf0}},
}};

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<Rgb> colour_value(std::string_view text) {
  for (const auto& [name, rgb] : X11_COLOURS) {
    if (name == text) return rgb;
  }
  if (text.empty() || text.front() != '#') return std::nullopt;
  const std::string_view digits = text.substr(1);
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  std::array<int, 6> value{};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto digit = hex_digit(digits[i]);
    if (!digit) return std::nullopt;
    value[i] = *digit;
  }
  if (digits.size() == 3) {
    // Three digits double each digit: "#0f0" is #00ff00.
    return Rgb{static_cast<std::uint8_t>(value[0] * 17), static_cast<std::uint8_t>(value[1] * 17),
               static_cast<std::uint8_t>(value[2] * 17)};
  }
  return Rgb{static_cast<std::uint8_t>(value[0] * 16 + value[1]),
             static_cast<std::uint8_t>(value[2] * 16 + value[3]),
             static_cast<std::uint8_t>(value[4] * 16 + value[5])};
}

int boss_frame_index(double angle) {
  double turned = std::fmod(angle, 360.0);
  if (turned < 0) turned += 360.0;
  // A tiny negative angle wraps to 360.0 itself, hence the second modulus.
  return static_cast<int>(std::floor(turned / 10.0)) % BOSS_FRAMES;
}

BeamLook pick_beam_look(RandomSource& random) {
  BeamLook look;
  look.outer_color = BEAM_COLOURS[random.choice(BEAM_COLOURS.size())];
  look.dotted_line = random.chance(0.5);
  return look;
}

double health_ratio(double hp, double max_hp) {
  const double ratio = hp / max_hp;
  return ratio < 0 ? 0.0 : ratio;
}

}  // namespace lumivane::blinkstorm
