// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "events/glitch_watch.h"

namespace lumivane {
namespace {

// Feeds made-up levels to GlitchWatch frame by frame and checks which short jumps it reports. A
// case gives channel 5 a level for each frame number, and the test writes it into an otherwise
// dark frame. The watch remembers earlier frames, so each case needs a fresh one, and it adds a
// glitch to the caller's list once the level has come back.
struct Case {
  const char* name;
  std::function<int(int frame)> channel_5;  // the level of channel 5 at each frame
  int glitches;
};

TEST(GlitchWatch, FindsAJumpThatComesBackAndNotAFadeAChaseOrAStep) {
  // The hold before the jump at frame 20 is counted in frames: 200 from frame 12 to 19 is eight
  // and enough, from 13 to 19 is seven and too short.
  const Case cases[] = {
      {"one frame away and back", [](int f) { return f == 20 ? 0 : 200; }, 1},
      {"three frames away", [](int f) { return f >= 20 && f < 23 ? 255 : 10; }, 1},
      {"back near the level", [](int f) { return f == 20 ? 0 : (f > 20 ? 198 : 200); }, 1},
      {"four frames away: a step", [](int f) { return f >= 20 && f < 24 ? 255 : 10; }, 0},
      {"a step that stays", [](int f) { return f >= 20 ? 255 : 0; }, 0},
      {"a small jump", [](int f) { return f == 20 ? 160 : 200; }, 0},
      {"not held before", [](int f) { return f == 20 ? 0 : (f < 15 ? 100 : 200); }, 0},
      {"held exactly eight frames", [](int f) { return f == 20 ? 0 : (f < 12 ? 100 : 200); }, 1},
      {"held seven frames", [](int f) { return f == 20 ? 0 : (f < 13 ? 100 : 200); }, 0},
      {"a jump back within the first", [](int f) { return f == 20 ? 0 : (f == 21 ? 200 : (f == 22 ? 0 : 200)); }, 1},
      {"a fast fade up and down", [](int f) { return std::max(0, 255 - std::abs(f - 30) * 40); }, 0},
      {"a chase step every 11 frames", [](int f) { return (f / 11) % 4 == 0 ? 255 : 40; }, 0},
      {"a sine at 1 Hz", [](int f) { return static_cast<int>(127 + 127 * std::sin(f * 2 * 3.14159 / 44)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlitchWatch watch;
    std::vector<GlitchWatch::Glitch> found;
    int glitches = 0;
    for (int f = 0; f < 100; ++f) {
      std::vector<std::uint8_t> frame(512, 0);
      frame[4] = static_cast<std::uint8_t>(c.channel_5(f));
      // Without this a glitch would be counted again on each later frame, as observe only adds.
      found.clear();
      watch.observe(frame, f / 44.0, found);
      for (const auto& g : found) {
        EXPECT_EQ(g.channel, 5);
        // The time is that of the frame that jumped away, not of the one that came back.
        EXPECT_DOUBLE_EQ(g.jumped_at, 20 / 44.0);
        ++glitches;
      }
    }
    EXPECT_EQ(glitches, c.glitches);
  }
}

TEST(GlitchWatch, NamesTheLevelsAndReadsAShortFrameAsZeros) {
  GlitchWatch watch;
  std::vector<GlitchWatch::Glitch> found;
  std::vector<std::uint8_t> full(512, 0);
  full[99] = 180;
  // These frames are a second apart, so the hold goes by frames, not by time.
  for (int f = 0; f < 10; ++f) watch.observe(full, f, found);
  watch.observe(std::vector<std::uint8_t>(24, 0), 10, found);  // channel 100 reads 0
  EXPECT_TRUE(found.empty());
  watch.observe(full, 11, found);  // found is added to
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].channel, 100);
  EXPECT_EQ(found[0].level, 180);
  EXPECT_EQ(found[0].peak, 0);
  EXPECT_EQ(found[0].returned, 180);
  EXPECT_EQ(found[0].jumped_at, 10);
}

}  // namespace
}  // namespace lumivane
