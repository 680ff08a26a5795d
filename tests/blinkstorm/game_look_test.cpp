// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_look.h"

#include <gtest/gtest.h>

#include "blinkstorm/game_driver.h"
#include "blinkstorm/game_texts.h"

namespace lumivane::blinkstorm {
namespace {

TEST(Colours, X11NamesAndHexForms) {
  struct Case {
    const char* text;
    std::optional<Rgb> expected;
  };
  const Case cases[] = {
      {"purple", Rgb{0xa0, 0x20, 0xf0}},  // X11, not the web's #800080
      {"gold", Rgb{0xff, 0xd7, 0x00}},
      {"orange", Rgb{0xff, 0xa5, 0x00}},
      {"cyan", Rgb{0x00, 0xff, 0xff}},
      {"#0f0", Rgb{0x00, 0xff, 0x00}},
      {"#555", Rgb{0x55, 0x55, 0x55}},
      {"#4CAF50", Rgb{0x4c, 0xaf, 0x50}},
      {"#ff0088", Rgb{0xff, 0x00, 0x88}},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"mauve", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(colour_value(c.text), c.expected);
  }
}

TEST(BossFrames, IndexByAngleWrapsNegativeAngles) {
  const std::pair<double, int> cases[] = {{0, 0},    {10, 1},     {355, 35},   {-5, 35}, {-20, 34},
                                          {9.99, 0}, {359.9, 35}, {-1e-17, 0}, {720, 0}};
  for (const auto& [angle, index] : cases) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(boss_frame_index(angle), index);
  }
}

TEST(BossHealthBar, RatioNeverBelowZero) {
  EXPECT_DOUBLE_EQ(health_ratio(175, 350) * 300, 150);
  EXPECT_EQ(health_ratio(-0.5, 350), 0.0);
}

TEST(BeamLook, ColourAndDottedLineComeFromTheRandomSource) {
  testing::ScriptedRandom random;
  random.choices = {2, 3};
  random.uniforms = {0.49, 0.5};
  const BeamLook first = pick_beam_look(random);
  const BeamLook second = pick_beam_look(random);
  EXPECT_EQ(first.outer_color, "#ff00ff");
  EXPECT_TRUE(first.dotted_line);
  EXPECT_EQ(second.outer_color, "#ffff00");
  EXPECT_FALSE(second.dotted_line);
}

TEST(Texts, LabelsAndCounters) {
  EXPECT_EQ(score_text(123), "SCORE: 123");
  EXPECT_EQ(level_text(2), "LV: 2");
  EXPECT_EQ(lives_text(0), "");
  EXPECT_EQ(lives_text(1), "\u2764\uFE0F");
  EXPECT_EQ(overheat_text(4.96), "OVERHEAT 5.0s");
  EXPECT_EQ(overheat_text(0.04), "OVERHEAT 0.0s");
}

}  // namespace
}  // namespace lumivane::blinkstorm
