// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivane::blinkstorm {

// Counted in code points: the ellipsis and each line break are one character each.
inline constexpr std::u32string_view ENDING_EN =
    U"You're amazing! I'm so happy!\nGet back to work! Before the real boss finds out about the game!";
inline constexpr std::u32string_view ENDING_JP =
    U"ぐふっ… よくぞ、私を倒した…\n直ぐにVellora inc.に仕事を発注するのだ…\n値引きをして貰えるだろう…\n"
    U"ロゴをクリックすれば連絡できるぞい…";

enum AnimState : int { ANIM_WAITING = 0, ANIM_ENGLISH = 1, ANIM_JAPANESE = 2, ANIM_DONE = 3 };

inline constexpr double ENDING_WAIT_S = 1.0;
inline constexpr double ENGLISH_STEP_S = 0.03;
inline constexpr double JAPANESE_STEP_S = 0.05;

// The typed-out ending after the boss falls: a second's wait, then the English text one
// character per step, then the Japanese text, then done (the logo link shows).
struct EndingAnimation {
  std::u32string anim_en_full{ENDING_EN};
  std::u32string anim_jp_full{ENDING_JP};
  std::u32string anim_en_disp;
  std::u32string anim_jp_disp;
  std::size_t anim_char_idx = 0;
  double anim_last_tick = 0;
  int anim_state = ANIM_WAITING;

  // One step at the tick's time. A step adds at most one character; the step that finds a
  // text complete only moves on to the next state.
  void step(double now);
};

}  // namespace lumivane::blinkstorm
