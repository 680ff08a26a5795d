// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_texts.h"

#include <cstdio>

#include "blinkstorm/game_colours.h"

namespace lumivane::blinkstorm {

namespace {
// U+2764 HEAVY BLACK HEART followed by U+FE0F, which asks for the emoji presentation.
constexpr const char* HEART = "\u2764\uFE0F";
}  // namespace

std::string score_text(int score) { return "SCORE: " + std::to_string(score); }

std::string level_text(int level) { return "LV: " + std::to_string(level); }

std::string lives_text(int lives) {
  std::string text;
  for (int i = 0; i < lives; ++i) text += HEART;
  return text;
}

std::string overheat_text(double remain) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.1f", remain);
  return std::string("OVERHEAT ") + digits + "s";
}

std::string final_score_text(int score) { return "Final Score: " + std::to_string(score); }

std::string total_score_text(int score) { return "Total Score: " + std::to_string(score); }

std::string level_message(int level) { return "LEVEL " + std::to_string(level); }

ItemLook item_look(ItemType type) {
  switch (type) {
    case ItemType::heart:
      return {"HP UP!", HP_UP_TEXT};
    case ItemType::power:
      return {"POWER UP!", POWER_UP_TEXT};
    case ItemType::beam:
      break;
  }
  return {"ULTRA BEAM!", BEAM_UP_TEXT};
}

}  // namespace lumivane::blinkstorm
