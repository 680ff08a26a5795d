// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app_fixture.h"
#include "ui/panels/device_section.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/wave_section.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using testing::centre_of;
using testing::move_to;
using testing::press;
using testing::type_into;
using namespace std::chrono_literals;

class Pointer : public AppFixture {
 protected:
  GridCanvas* sub_grid() { return panels_.traffic->cv_sub; }
  GridCanvas* uni_grid() { return panels_.traffic->cv_uni; }
  PixelCanvas* pixel_canvas() { return panels_.pixels->cv_pix; }
  QLabel* tooltip() { return app_.tooltip; }
  // The whole text; the label itself may show it elided (see TheTargetNeverWidensTheWindow).
  QString target_text() { return panels_.pixels->lbl_target->toolTip(); }
  void choose_order(const char* order) { panels_.pixels->combo_color->setCurrentText(order); }
};

TEST_F(Pointer, GridClicksSelectAndRewriteTheTargetLabel) {
  struct Case {
    Protocol protocol;
    const char* net;
    const char* label;
  };
  const Case cases[] = {
      {Protocol::ArtNet, "1", "Target: Art-Net [Net:1 Sub:2 Uni:3]"},
      {Protocol::sACN, "1", "Target: sACN [Universe 35]"},
      {Protocol::sACN, "3", "Target: sACN [Universe 547]"},
      {Protocol::sACN, "0", "Target: sACN [Universe 35]"},             // Net 0 counts as Net 1
      {Protocol::ArtNet, "0", "Target: Art-Net [Net:0 Sub:2 Uni:3]"},  // shown as typed
      {Protocol::ArtNet, "200", "Target: Art-Net [Net:200 Sub:2 Uni:3]"},
      {Protocol::ArtNet, "3000000000", "Target: Art-Net [Net:3000000000 Sub:2 Uni:3]"},  // beyond 32 bits
      {Protocol::sACN, "3000000000", "Target: sACN [Universe 767999999779]"},  // (3e9 - 1) * 256 + 35
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(protocol_text(c.protocol)) + " Net " + c.net);
    engine_.settings().protocol_mode.store(c.protocol);
    type_into(panels_.traffic->spin_net, c.net);
    press(sub_grid(), centre_of(2));
    press(uni_grid(), centre_of(3));
    EXPECT_EQ(engine_.settings().monitor_sub.load(), 2);
    EXPECT_EQ(engine_.settings().target_uni.load(), 3);
    EXPECT_EQ(target_text(), c.label);
  }
}

// The longest legal address fits whole; a Net typed beyond the range is elided, whole in the
// tooltip. Neither the window nor its panels change their size hint or width for either.
TEST_F(Pointer, TheTargetNeverWidensTheWindow) {
  QLabel* label = panels_.pixels->lbl_target;
  const QSize window_hint = app_.sizeHint();
  const QSize panels_hint = app_.scroll_frame->sizeHint();
  const int panels_width = app_.scroll_frame->width();
  struct Case {
    Protocol protocol;
    const char* net;
    int sub;
    int uni;
    bool whole;
  };
  const Case cases[] = {
      {Protocol::ArtNet, "1", 0, 0, true},
      {Protocol::ArtNet, "128", 15, 15, true},
      {Protocol::sACN, "128", 15, 15, true},
      {Protocol::ArtNet, "3000000000", 15, 15, false},
      {Protocol::ArtNet, "999999999999999", 15, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(protocol_text(c.protocol)) + " Net " + c.net);
    engine_.settings().protocol_mode.store(c.protocol);
    type_into(panels_.traffic->spin_net, c.net);
    press(sub_grid(), centre_of(c.sub));
    press(uni_grid(), centre_of(c.uni));
    testing::process_events();
    const QString whole = label->toolTip();
    EXPECT_EQ(label->text() == whole, c.whole) << label->text().toStdString();
    if (!c.whole) {
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    }
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(app_.sizeHint(), window_hint);
    EXPECT_EQ(app_.scroll_frame->sizeHint(), panels_hint);
    EXPECT_EQ(app_.scroll_frame->width(), panels_width);
  }
}

TEST_F(Pointer, ClickOnASquaresEdgesAndGaps) {
  const Rect square = grid_square(9);
  press(uni_grid(), {square.x, square.y});  // top-left corner belongs to the square
  EXPECT_EQ(engine_.settings().target_uni.load(), 9);
  press(uni_grid(), {square.right() + 1, square.y + 5});  // the gap to the next square
  press(uni_grid(), {square.x + 5, square.y - 2});        // the gap above
  EXPECT_EQ(engine_.settings().target_uni.load(), 9);
  press(uni_grid(), {square.right() - 1, square.bottom() - 1});
  EXPECT_EQ(engine_.settings().target_uni.load(), 9);
  EXPECT_EQ(target_text(), "Target: Art-Net [Net:1 Sub:0 Uni:9]");
}

TEST_F(Pointer, OnlyGridClicksRewriteTheLabel) {
  EXPECT_EQ(target_text(), "Target: Art-Net [Net:1 Sub:0 Uni:0]");
  engine_.settings().protocol_mode.store(Protocol::sACN);
  type_into(panels_.traffic->spin_net, "5");
  EXPECT_EQ(target_text(), "Target: Art-Net [Net:1 Sub:0 Uni:0]") << "protocol setting and Net alone change nothing";
  press(uni_grid(), centre_of(1));
  EXPECT_EQ(target_text(), "Target: sACN [Universe 1025]");
}

TEST_F(Pointer, UnreadableNetKeepsTheLabelButTheSelectionStands) {
  press(sub_grid(), centre_of(4));
  const QString before = target_text();
  type_into(panels_.traffic->spin_net, "");
  press(sub_grid(), centre_of(6));
  EXPECT_EQ(engine_.settings().monitor_sub.load(), 6);
  EXPECT_EQ(target_text(), before);
  type_into(panels_.traffic->spin_net, "x");
  press(uni_grid(), centre_of(7));
  EXPECT_EQ(engine_.settings().target_uni.load(), 7);
  EXPECT_EQ(target_text(), before);
}

TEST_F(Pointer, HoverShowsThePixelAndItsChannels) {
  struct Case {
    QPoint at;
    const char* order;
    const char* text;  // nullptr: no pixel, read-out hidden
  };
  const Case cases[] = {
      {{31, 10}, "RGB", "Px: 1\nCh: 1-3"},  // the gap right of the first square is its own
      {{33, 10}, "RGB", "Px: 2\nCh: 4-6"},
      {{10, 10}, "GRB", "Px: 1\nCh: 1-3"},
      {{227, 200}, "RGB", "Px: 170\nCh: 508-510"},
      {{227, 200}, "RGBW", "Px: 170\nCh: 677-680"},
      {{9, 40}, "RGB", nullptr},
      {{250, 200}, "RGB", nullptr},  // the empty half of the ninth row
      {{470, 20}, "RGB", nullptr},   // right of the twentieth column
      {{20, 9}, "RGB", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()) + " " + c.order);
    choose_order(c.order);
    move_to(pixel_canvas(), {15, 15});
    ASSERT_TRUE(tooltip()->isVisible());
    move_to(pixel_canvas(), c.at);
    if (c.text == nullptr) {
      EXPECT_FALSE(tooltip()->isVisible());
    } else {
      EXPECT_TRUE(tooltip()->isVisible());
      EXPECT_EQ(tooltip()->text(), c.text);
    }
  }
  move_to(pixel_canvas(), {15, 15});
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(pixel_canvas(), &leave);
  EXPECT_FALSE(tooltip()->isVisible());
}

TEST_F(Pointer, HoverReadOutGoesBesideThePointerInsideTheWindow) {
  struct Case {
    QPoint pointer;  // in main-window coordinates
    QPoint placed;
  };
  const Case cases[] = {
      {{100, 300}, {115, 315}},
      {{460, 300}, {375, 315}},  // 460 + 15 + 80 > 540: to the left
      {{100, 980}, {115, 930}},  // 980 + 15 + 50 > 1000: above
  };
  ASSERT_EQ(app_.width(), 540);
  ASSERT_EQ(app_.height(), 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pointer.x()) + "," + std::to_string(c.pointer.y()));
    panels_.on_pix_hover({40, 40}, app_.mapToGlobal(c.pointer));
    EXPECT_EQ(tooltip()->pos(), c.placed);
    EXPECT_EQ(tooltip()->parentWidget(), &app_);
  }
}

TEST_F(Pointer, PixelClickSetsTheStartChannelEvenBeyondItsRange) {
  struct Case {
    const char* order;
    QPoint at;
    const char* start;
  };
  const Case cases[] = {
      {"RGB", {227, 200}, "508"},
      {"RGBW", {227, 200}, "677"},
      {"GRB", {33, 10}, "4"},
      {"RGBW", {33, 10}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + c.start);
    choose_order(c.order);
    press(pixel_canvas(), c.at);
    EXPECT_EQ(panels_.waves->spin_start->text(), c.start);
    EXPECT_EQ(engine_.settings().pulse_start_ch.load(), QString(c.start).toInt());
  }
  press(pixel_canvas(), {9, 40});
  press(pixel_canvas(), {33, 10}, Qt::RightButton);
  EXPECT_EQ(panels_.waves->spin_start->text(), "5") << "off the pixels, or not the left button: nothing";
}

TEST_F(Pointer, HighlightModeFlashesInsteadOfSettingTheStartChannel) {
  panels_.pixels->check_highlight->setChecked(true);
  EXPECT_TRUE(engine_.settings().highlight_mode.load());
  press(pixel_canvas(), {227, 200});
  EXPECT_TRUE(logged("Highlight: Flashing Ch 508 (3s)"));
  EXPECT_EQ(panels_.waves->spin_start->text(), "1");
  choose_order("RGBW");
  press(pixel_canvas(), {33, 10});
  EXPECT_TRUE(logged("Highlight: Flashing Ch 5 (3s)"));
  EXPECT_FALSE(wire_.output.next(300ms).has_value()) << "a highlight while stopped sends nothing";

  panels_.pixels->check_highlight->setChecked(false);
  press(pixel_canvas(), {33, 10});
  EXPECT_EQ(panels_.waves->spin_start->text(), "5");
}

TEST_F(Pointer, RightClickOnAUniverseSquareOffersTheBlackoutThere) {
  press(uni_grid(), centre_of(2));
  ASSERT_NE(panels_.uni_menu, nullptr);
  ASSERT_EQ(panels_.uni_menu->actions().size(), 1);
  EXPECT_EQ(panels_.uni_menu->actions()[0]->text(), "ALL 000 (0.5s)");
  QMenu* const menu = panels_.uni_menu;

  testing::send_mouse(uni_grid(), QEvent::MouseButtonPress, centre_of(5), Qt::RightButton);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(panels_.clicked_uni_idx, 5);
  EXPECT_EQ(engine_.settings().target_uni.load(), 2) << "the right click does not select";
  menu->actions()[0]->trigger();
  menu->hide();
  EXPECT_TRUE(logged("Blackout: Sending ALL 0 to Universe 5 (0.5s)..."));
  const auto frame = wire_.output.next();
  ASSERT_TRUE(frame.has_value()) << "a short-lived sender on the chosen loopback address sends";
  ASSERT_GE(frame->bytes.size(), 18u);
  EXPECT_EQ(frame->bytes[14], 5) << "universe, low byte";
  EXPECT_EQ(frame->bytes[15], 0);
  EXPECT_TRUE(logged("Blackout: Done."));
  EXPECT_EQ(panels_.uni_menu, menu) << "one menu, made once";
}

TEST_F(Pointer, BlackoutUniverseFollowsNetAndSubNet) {
  type_into(panels_.traffic->spin_net, "3");
  press(sub_grid(), centre_of(2));
  testing::send_mouse(uni_grid(), QEvent::MouseButtonPress, {grid_square(15).x + 2, grid_square(15).y + 2},
                      Qt::RightButton);
  panels_.uni_menu->actions()[0]->trigger();
  panels_.uni_menu->hide();
  EXPECT_TRUE(logged("Blackout: Sending ALL 0 to Universe 559 (0.5s)..."));
  EXPECT_TRUE(logged("Blackout: Done."));
}

TEST_F(Pointer, PollButtonDoesNothingBetweenRuns) {
  panels_.devices->btn_poll->click();
  testing::pump_for(100ms);
  EXPECT_FALSE(log_text().contains("Sending ArtPoll..."));
  EXPECT_FALSE(wire_.polls.next(100ms).has_value());
}

TEST_F(Pointer, RightClickOnASubNetSquareDoesNothing) {
  testing::send_mouse(sub_grid(), QEvent::MouseButtonPress, centre_of(5), Qt::RightButton);
  EXPECT_FALSE(panels_.uni_menu->isVisible());
  EXPECT_EQ(engine_.settings().monitor_sub.load(), 0);
  EXPECT_EQ(panels_.clicked_uni_idx, 0);
}

}  // namespace
}  // namespace lumivane
