// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cstdlib>

#include "app_fixture.h"
#include "blinkstorm/ending_script.h"
#include "blinkstorm/game_fonts.h"
#include "ui/theme.h"

namespace lumivane::testing {
namespace {

// This program sees the machine's fonts less the emoji and CJK faces, as on a machine where
// the package's recommended fonts are not installed. Set before main, so before the
// application object reads the font configuration.
[[maybe_unused]] const bool FONTS_HIDDEN = setenv("FONTCONFIG_FILE", WITHOUT_RECOMMENDED_FONTS, 1) == 0;

TEST(FontFallback, TheRecommendedFacesAreHidden) {
  // Without this the tests below would pass for the wrong reason.
  const QFontMetrics metrics(ui_font(Face::Arial, 12));
  EXPECT_FALSE(metrics.inFontUcs4(U'\U0001F47E'));
  EXPECT_FALSE(metrics.inFontUcs4(U'ぐ'));
}

TEST(FontFallback, TheEndingDrawsOnlyTheTextAnInstalledFaceCovers) {
  using namespace blinkstorm;
  const QFont font = canvas_font(Face::Arial, 16, true);
  EXPECT_TRUE(draws_every(font, ENDING_EN));
  EXPECT_FALSE(draws_every(font, ENDING_JP));
}

using FontFallbackWindow = AppFixture;

TEST_F(FontFallbackWindow, TheGameButtonShowsTheEnemyPictureInsteadOfABox) {
  EXPECT_TRUE(app_.btn_game->text().isEmpty());
  ASSERT_FALSE(app_.btn_game->icon().isNull());
  EXPECT_GT(app_.btn_game->iconSize().height(), 0);
}

}  // namespace
}  // namespace lumivane::testing
