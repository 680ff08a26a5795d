// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "app_fixture.h"
#include "ui/panels/generator_panel.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/value_slider.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using testing::painted_colour;
using testing::press;
using namespace std::chrono_literals;

class GeneratorControls : public AppFixture {
 protected:
  GeneratorPanel& panel() { return *panels_.generator; }
  Swatch* swatch(std::size_t i) { return panel().palette_labels[i]; }
  std::optional<Rgb> slot(std::size_t i) { return engine_.output_settings().ai_palette()[i]; }
  // Answers the colour chooser with `answer` and counts how often it was asked.
  void answer_chooser_with(std::optional<Rgb> answer) {
    panel().set_colour_chooser([this, answer](QWidget*) {
      ++chooser_asked_;
      return answer;
    });
  }
  int chooser_asked_ = 0;
};

TEST_F(GeneratorControls, LeftClickOnASwatchStoresTheChosenColour) {
  answer_chooser_with(Rgb{255, 128, 0});
  press(swatch(3), {5, 5});
  EXPECT_EQ(chooser_asked_, 1);
  EXPECT_EQ(slot(3), (Rgb{255, 128, 0}));
  EXPECT_EQ(swatch(3)->background(), "#ff8000");
  EXPECT_EQ(painted_colour(swatch(3), swatch(3)->rect().center()), QColor("#ff8000"));
  for (std::size_t i : {0u, 2u, 4u, 9u}) EXPECT_FALSE(slot(i).has_value());

  answer_chooser_with(Rgb{1, 2, 3});
  press(swatch(9), {5, 5});
  EXPECT_EQ(swatch(9)->background(), "#010203") << "two lower-case digits per component";
}

TEST_F(GeneratorControls, CancelledChoiceChangesNothing) {
  answer_chooser_with(Rgb{0, 255, 0});
  press(swatch(1), {5, 5});
  answer_chooser_with(std::nullopt);
  press(swatch(1), {5, 5});
  EXPECT_EQ(chooser_asked_, 2);
  EXPECT_EQ(slot(1), (Rgb{0, 255, 0}));
  EXPECT_EQ(swatch(1)->background(), "#00ff00");
}

TEST_F(GeneratorControls, RightClickClearsTheSlot) {
  answer_chooser_with(Rgb{10, 20, 30});
  press(swatch(7), {5, 5});
  press(swatch(7), {5, 5}, Qt::RightButton);
  EXPECT_FALSE(slot(7).has_value());
  EXPECT_EQ(swatch(7)->background(), "#333");
  EXPECT_EQ(painted_colour(swatch(7), swatch(7)->rect().center()), QColor("#333"));
  EXPECT_EQ(chooser_asked_, 1) << "a right click never opens the chooser";
}

TEST_F(GeneratorControls, FadeButtonSwitchesFadeAndItsLook) {
  QPushButton* fade = panel().btn_fade;
  EXPECT_EQ(painted_colour(fade, {3, 3}), QColor("#444"));
  fade->click();
  EXPECT_TRUE(engine_.output_settings().ai_fade.load());
  EXPECT_EQ(fade->text(), "Fade: ON");
  EXPECT_EQ(painted_colour(fade, {3, 3}), QColor("#00ccff"));
  EXPECT_NE(fade->styleSheet().indexOf("color: black"), -1);
  fade->click();
  EXPECT_FALSE(engine_.output_settings().ai_fade.load());
  EXPECT_EQ(fade->text(), "Fade: OFF");
  EXPECT_EQ(painted_colour(fade, {3, 3}), QColor("#444"));
  EXPECT_NE(fade->styleSheet().indexOf("color: #aaa"), -1);
}

TEST_F(GeneratorControls, StartButtonSwitchesGeneratorModeWhileStoppedWithoutSending) {
  QPushButton* ai = panel().btn_ai;
  ai->click();
  EXPECT_TRUE(engine_.output_settings().ai_mode.load());
  EXPECT_EQ(ai->text(), "ACTIVE \u258D\u258D");
  EXPECT_EQ(painted_colour(ai, {3, 3}), QColor("#00ccff"));
  EXPECT_NE(ai->styleSheet().indexOf("color: #000"), -1);
  EXPECT_TRUE(logged("RU Dovuro: STARTED"));
  ai->click();
  EXPECT_FALSE(engine_.output_settings().ai_mode.load());
  EXPECT_EQ(ai->text(), "START");
  EXPECT_EQ(painted_colour(ai, {3, 3}), QColor("#444"));
  EXPECT_TRUE(logged("RU Dovuro: STOPPING..."));
  EXPECT_FALSE(wire_.output.next(200ms).has_value()) << "no sender between runs";
}

// Nothing in the window moves when the generator or its fade switch on and off.
TEST_F(GeneratorControls, SwitchingOnMovesNoPanel) {
  const auto geometries = [this] {
    std::vector<QRect> found;
    for (QWidget* section : app_.scroll_frame->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
      found.push_back(section->geometry());
    }
    found.push_back(panel().btn_ai->geometry());
    found.push_back(panel().btn_fade->geometry());
    return found;
  };
  testing::process_events();
  const std::vector<QRect> before = geometries();
  for (QPushButton* button : {panel().btn_ai, panel().btn_fade}) {
    SCOPED_TRACE(button->text().toStdString());
    button->click();
    testing::process_events();
    EXPECT_EQ(geometries(), before);
    button->click();
    testing::process_events();
    EXPECT_EQ(geometries(), before);
  }
}

TEST_F(GeneratorControls, SlidersAndAmountWriteTheirSettings) {
  panel().slider_speed->set_value(17);
  EXPECT_DOUBLE_EQ(engine_.output_settings().ai_speed.load(), 17.0);
  panel().slider_width->slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_DOUBLE_EQ(engine_.output_settings().ai_width.load(), 6.0) << "whole steps";
  panel().slider_width->set_value(80);
  EXPECT_DOUBLE_EQ(engine_.output_settings().ai_width.load(), 50.0);
  testing::type_into(panel().spin_amt, "4");
  EXPECT_EQ(engine_.output_settings().ai_amount.load(), 4);
}

}  // namespace
}  // namespace lumivane
