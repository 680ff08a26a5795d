// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "blinkstorm/game_types.h"

namespace lumivane::blinkstorm {

std::string score_text(int score);         // "SCORE: 120"
std::string level_text(int level);         // "LV: 2"
std::string lives_text(int lives);         // one heart per life, empty at 0
std::string overheat_text(double remain);  // "OVERHEAT 3.4s"
std::string final_score_text(int score);
std::string total_score_text(int score);
std::string level_message(int level);  // "LEVEL 2"

struct ItemLook {
  const char* pickup_text;
  const char* color;
};
ItemLook item_look(ItemType type);

}  // namespace lumivane::blinkstorm
