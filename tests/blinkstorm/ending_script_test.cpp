// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/ending_script.h"

#include <gtest/gtest.h>

namespace lumivane::blinkstorm {
namespace {

TEST(EndingScript, TextsCountCodePoints) {
  EXPECT_EQ(ENDING_EN.size(), 94u);
  EXPECT_EQ(ENDING_JP.size(), 75u);
  EXPECT_EQ(ENDING_JP[3], U'\u2026');
  EXPECT_EQ(ENDING_JP[4], U' ');  // after the first ellipsis: an ordinary space
}

TEST(EndingScript, StepTable) {
  struct Case {
    const char* name;
    int state;
    std::size_t idx;
    double elapsed;  // since anim_last_tick
    int state_after;
    std::size_t idx_after;
    std::size_t en_len_after;
    std::size_t jp_len_after;
    bool stamped;  // anim_last_tick moved to now
  };
  const Case cases[] = {
      {"waiting, a second not yet over", ANIM_WAITING, 0, 0.999, ANIM_WAITING, 0, 0, 0, false},
      {"waiting ends after a second", ANIM_WAITING, 7, 1.01, ANIM_ENGLISH, 0, 0, 0, true},
      {"English waits 30 ms", ANIM_ENGLISH, 3, 0.0299, ANIM_ENGLISH, 3, 3, 0, false},
      {"English adds one character", ANIM_ENGLISH, 3, 0.04, ANIM_ENGLISH, 4, 4, 0, true},
      {"English complete: only the state moves", ANIM_ENGLISH, 94, 0.04, ANIM_JAPANESE, 0, 94, 0, true},
      {"Japanese waits 50 ms", ANIM_JAPANESE, 2, 0.0499, ANIM_JAPANESE, 2, 94, 2, false},
      {"Japanese adds one character", ANIM_JAPANESE, 2, 0.06, ANIM_JAPANESE, 3, 94, 3, true},
      {"Japanese complete: done", ANIM_JAPANESE, 75, 0.06, ANIM_DONE, 75, 94, 75, true},
      {"done stays done", ANIM_DONE, 75, 5.0, ANIM_DONE, 75, 94, 75, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingAnimation anim;
    anim.anim_state = c.state;
    anim.anim_char_idx = c.idx;
    anim.anim_last_tick = 100.0;
    if (c.state >= ANIM_ENGLISH)
      anim.anim_en_disp = anim.anim_en_full.substr(0, c.state == ANIM_ENGLISH ? c.idx : 94);
    if (c.state >= ANIM_JAPANESE) anim.anim_jp_disp = anim.anim_jp_full.substr(0, c.idx);
    anim.step(100.0 + c.elapsed);
    EXPECT_EQ(anim.anim_state, c.state_after);
    EXPECT_EQ(anim.anim_char_idx, c.idx_after);
    EXPECT_EQ(anim.anim_en_disp, anim.anim_en_full.substr(0, c.en_len_after));
    EXPECT_EQ(anim.anim_jp_disp, anim.anim_jp_full.substr(0, c.jp_len_after));
    EXPECT_DOUBLE_EQ(anim.anim_last_tick, c.stamped ? 100.0 + c.elapsed : 100.0);
  }
}

TEST(EndingScript, AtTheTwentyMillisecondTickTheLogoShowsAfterAboutNineAndAHalfSeconds) {
  EndingAnimation anim;
  anim.anim_last_tick = 0;
  int ticks = 0;
  for (; anim.anim_state != ANIM_DONE && ticks < 10000; ++ticks) anim.step((ticks + 1) * 0.02);
  EXPECT_EQ(anim.anim_en_disp, anim.anim_en_full);
  EXPECT_EQ(anim.anim_jp_disp, anim.anim_jp_full);
  EXPECT_NEAR(ticks * 0.02, 9.4, 0.3);
}

}  // namespace
}  // namespace lumivane::blinkstorm
