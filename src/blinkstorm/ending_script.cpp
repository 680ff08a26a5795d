// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/ending_script.h"

namespace lumivane::blinkstorm {

void EndingAnimation::step(double now) {
  switch (anim_state) {
    case ANIM_WAITING:
      if (now - anim_last_tick > ENDING_WAIT_S) {
        anim_state = ANIM_ENGLISH;
        anim_char_idx = 0;
        anim_last_tick = now;
      }
      break;
    case ANIM_ENGLISH:
      if (now - anim_last_tick > ENGLISH_STEP_S) {
        anim_last_tick = now;
        if (anim_char_idx < anim_en_full.size()) {
          anim_en_disp += anim_en_full[anim_char_idx++];
        } else {
          anim_state = ANIM_JAPANESE;
          anim_char_idx = 0;
        }
      }
      break;
    case ANIM_JAPANESE:
      if (now - anim_last_tick > JAPANESE_STEP_S) {
        anim_last_tick = now;
        if (anim_char_idx < anim_jp_full.size()) {
          anim_jp_disp += anim_jp_full[anim_char_idx++];
        } else {
          anim_state = ANIM_DONE;
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace lumivane::blinkstorm
