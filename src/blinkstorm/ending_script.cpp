// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/ending_script.h"

namespace lumivane::blinkstorm {

void EndingAnimation::step(double now) {
  // One character of `full` into `shown` per `step_s`; true at the step that finds it complete.
  const auto type = [&](double step_s, const std::u32string& full, std::u32string& shown) {
    if (now - anim_last_tick <= step_s) return false;
    anim_last_tick = now;
    if (anim_char_idx >= full.size()) return true;
    shown += full[anim_char_idx++];
    return false;
  };
  switch (anim_state) {
    case ANIM_WAITING:
      if (now - anim_last_tick > ENDING_WAIT_S) {
        anim_state = ANIM_ENGLISH;
        anim_char_idx = 0;
        anim_last_tick = now;
      }
      break;
    case ANIM_ENGLISH:
      if (type(ENGLISH_STEP_S, anim_en_full, anim_en_disp)) {
        anim_state = ANIM_JAPANESE;
        anim_char_idx = 0;
      }
      break;
    case ANIM_JAPANESE:
      if (type(JAPANESE_STEP_S, anim_jp_full, anim_jp_disp)) anim_state = ANIM_DONE;
      break;
    default:
      break;
  }
}

}  // namespace lumivane::blinkstorm
