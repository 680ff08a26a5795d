// SPDX-License-Identifier: Apache-2.0
// The window worked from the keyboard alone: Tab through every control in reading order,
// each named for a screen reader and outlined while it has the keyboard, the squares and
// pixels stepped by arrow keys, and the main actions' keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTextBrowser>
#include <QTreeView>

#include "app_fixture.h"
#include "ui/keyboard_reach.h"
#include "ui/panels/device_section.h"
#include "ui/panels/generator_panel.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/link_section.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/record_bar.h"
#include "ui/panels/replay_section.h"
#include "ui/panels/snapshot_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/value_slider.h"
#include "ui/panels/wave_section.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::process_events;
using testing::pump_until;

class Keyboard : public AppFixture {
 protected:
  Keyboard() { pump_until([] { return false; }, 50ms); }  // the tab chain is made after the first show

  void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
    QWidget* target = to != nullptr ? to : (QApplication::focusWidget() ? QApplication::focusWidget() : &app_);
    QKeyEvent down(QEvent::KeyPress, code, modifiers);
    QKeyEvent up(QEvent::KeyRelease, code, modifiers);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
    process_events();
  }
  // The control that has the keyboard (a spin box, not its line edit).
  QWidget* focused() const {
    QWidget* widget = QApplication::focusWidget();
    for (QWidget* up = widget; up != nullptr && up != &app_; up = up->parentWidget()) {
      if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up)) widget = up;
    }
    return widget;
  }
};

// The order a reader takes: the header, the run buttons, the panels top to bottom, each
// row left to right. Disabled controls (STOP, Record, Play, the slider, the range) are
// passed over by Tab and come back when they act.
TEST_F(Keyboard, TabReachesEveryControlInReadingOrder) {
  GeneratorPanel& gen = *panels_.generator;
  std::vector<QWidget*> expected{app_.btn_game, app_.btn_manual, app_.btn_about, app_.btn_events, app_.radio_artnet,
                                 app_.findChild<QCheckBox*>("chk_multicast"), app_.btn_start, app_.combo_ip,
                                 gen.slider_speed->slider(), gen.slider_width->slider()};
  for (Swatch* swatch : gen.palette_labels) expected.push_back(swatch);
  const std::vector<QWidget*> rest{gen.btn_fade, gen.spin_amt, gen.btn_ai, gen.spin_priority, gen.spin_ttl,
                                   gen.edit_destination, gen.chk_sync, gen.spin_sync,
                                   panels_.replay->btn_open, panels_.replay->combo_speed, panels_.replay->chk_loop,
                                   panels_.replay->btn_send, panels_.replay->entry_send_to,
                                   panels_.traffic->spin_net, panels_.traffic->cv_sub, panels_.traffic->cv_uni,
                                   panels_.pixels->check_highlight, panels_.pixels->combo_color,
                                   panels_.pixels->cv_pix, panels_.pixels->btn_view,
                                   panels_.waves->spin_start, panels_.waves->check_high_speed,
                                   panels_.devices->btn_poll, panels_.devices->tree_dev,
                                   app_.system_log()->log_area(),
                                   panels_.link->entry_json_ip, panels_.link->entry_json_port,
                                   panels_.snapshot->combo_scope, panels_.snapshot->btn_snapshot,
                                   panels_.snapshot->spin_priority, panels_.snapshot->btn_hold};
  expected.insert(expected.end(), rest.begin(), rest.end());

  app_.btn_game->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> reached{focused()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    key(Qt::Key_Tab);
    reached.push_back(focused());
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reached[i], expected[i]) << "stop " << i << ": " << reached[i]->metaObject()->className() << " "
                                       << reached[i]->accessibleName().toStdString();
  }
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), app_.btn_game) << "round again";
  key(Qt::Key_Backtab);
  EXPECT_EQ(focused(), panels_.snapshot->btn_hold);
}

// Every control the keyboard reaches says what it is and what it does: an accessible name
// (a button's text is one) and a description (its tooltip, where Qt finds it).
TEST_F(Keyboard, EveryControlHasANameADescriptionAndEveryButtonATooltip) {
  const std::vector<QWidget*> controls = controls_in_reading_order(&app_);
  ASSERT_GT(controls.size(), 45u);
  for (QWidget* control : controls) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    const std::string what = std::string(control->metaObject()->className()) + " " +
                             accessible->text(QAccessible::Name).toStdString();
    EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty()) << what;
    EXPECT_FALSE(accessible->text(QAccessible::Description).trimmed().isEmpty()) << what;
    if (qobject_cast<QAbstractButton*>(control) != nullptr) {
      EXPECT_FALSE(control->toolTip().isEmpty()) << what;
    }
  }
  for (QAbstractButton* button : app_.findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&app_)) {
      EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
    }
  }
  EXPECT_NE(app_.btn_game->toolTip(), "Lumivane 0.1.0");
  EXPECT_TRUE(app_.btn_start->toolTip().endsWith("(F5)")) << app_.btn_start->toolTip().toStdString();
  EXPECT_TRUE(app_.record_bar->btn_record->toolTip().endsWith("(Ctrl+R)"));
  EXPECT_TRUE(panels_.replay->btn_open->toolTip().endsWith("(Ctrl+O)"));
  EXPECT_TRUE(app_.btn_manual->toolTip().endsWith("(F1)"));
}

// The mark is drawn around what Tab reached, in a colour none of the window's grounds has,
// and goes for a click.
TEST_F(Keyboard, TheFocusMarkOutlinesWhatTheKeyboardReachedAndGoesForAClick) {
  app_.combo_ip->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Backtab);
  ASSERT_EQ(focused(), app_.btn_start);
  ASSERT_EQ(app_.focus_mark->target(), app_.btn_start);
  const QImage window = app_.grab().toImage();
  const QPoint start = app_.btn_start->mapTo(&app_, QPoint(0, app_.btn_start->height() / 2));
  EXPECT_EQ(window.pixelColor(start - QPoint(2, 0)), QColor(COLOR_FOCUS)) << "left of START";
  EXPECT_EQ(window.pixelColor(start + QPoint(app_.btn_start->width() + 1, 0)), QColor(COLOR_FOCUS));

  key(Qt::Key_Tab);
  EXPECT_EQ(app_.focus_mark->target(), app_.combo_ip);
  // As a click gives it (a synthetic press does not move the focus).
  panels_.link->entry_json_ip->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(app_.focus_mark->target(), nullptr);
}

// Arrow keys move a cursor over the squares, drawn only while the grid has the keyboard;
// Space selects as a click does.
TEST_F(Keyboard, ArrowsAndSpaceSelectUniverseSquares) {
  GridCanvas* grid = panels_.traffic->cv_uni;
  grid->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  EXPECT_EQ(grid->cursor(), 9);
  EXPECT_TRUE(grid->accessibleDescription().startsWith("Universe 9, no traffic"))
      << grid->accessibleDescription().toStdString();
  const Rect square = grid_square(9);
  EXPECT_EQ(testing::painted_colour(grid, {square.x + square.width / 2, square.y - 3}), QColor(COLOR_FOCUS));
  key(Qt::Key_Space);
  EXPECT_EQ(engine_.settings().target_uni.load(), 9);
  EXPECT_TRUE(pump_until([&] { return grid->rects()[9].outline == COLOR_SELECTED; }));
  EXPECT_TRUE(grid->accessibleDescription().startsWith("Universe 9, selected")) << grid->accessibleDescription().toStdString();
  key(Qt::Key_Up);
  key(Qt::Key_Up);  // stays in the top row
  EXPECT_EQ(grid->cursor(), 1);

  panels_.traffic->spin_net->setFocus(Qt::TabFocusReason);
  process_events();
  EXPECT_NE(testing::painted_colour(grid, {square.x + square.width / 2, square.y - 3}), QColor(COLOR_FOCUS));
}

// The pixel cursor shows the read-out the pointer would, and Space sets the Start Channel.
TEST_F(Keyboard, ArrowsAndSpaceWorkThePixelSquares) {
  PixelCanvas* pixels = panels_.pixels->cv_pix;
  pixels->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  EXPECT_EQ(pixels->cursor(), PIXEL_COLUMNS + 1);
  EXPECT_TRUE(app_.tooltip->isVisible());
  EXPECT_EQ(pixels->accessibleDescription(), app_.tooltip->text());
  key(Qt::Key_Space);
  EXPECT_EQ(engine_.settings().pulse_start_ch.load(), (PIXEL_COLUMNS + 1) * 3 + 1);
}

TEST_F(Keyboard, SwatchesTakeSpaceAndDelete) {
  GeneratorPanel& gen = *panels_.generator;
  gen.set_colour_chooser([](QWidget*) { return std::optional<Rgb>(Rgb{255, 0, 0}); });
  gen.palette_labels[2]->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  EXPECT_EQ(gen.palette_labels[2]->background(), "#ff0000");
  key(Qt::Key_Delete);
  EXPECT_EQ(gen.palette_labels[2]->background(), BG_SWATCH_EMPTY);
}

// The main actions' keys act from anywhere in the window; F1 opens the manual.
TEST_F(Keyboard, MainActionKeysActFromAnywhere) {
  panels_.link->entry_json_port->setFocus(Qt::TabFocusReason);
  key(Qt::Key_F5);
  ASSERT_TRUE(pump_until([&] { return engine_.is_running(); }));
  EXPECT_TRUE(app_.record_bar->btn_record->isEnabled());
  key(Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_FALSE(engine_.is_running());

  key(Qt::Key_F1);
  auto* manual = app_.findChild<QTextBrowser*>("manual");
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(manual->isVisible());
  EXPECT_TRUE(manual->toPlainText().contains("Lumivane")) << "the README, rendered";
  manual->close();

  app_.btn_about->click();
  auto* about = app_.findChild<QMessageBox*>("about");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->text().contains("0.1.0"));
  EXPECT_TRUE(about->text().contains("Apache License"));
  about->close();
}

}  // namespace
}  // namespace lumivane
