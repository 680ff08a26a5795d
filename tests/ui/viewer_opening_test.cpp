// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include "app_fixture.h"
#include "support/e131_packet_builder.h"
#include "support/udp_capture.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/viewer_windows.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using testing::centre_of;
using testing::press;
using testing::type_into;

class OpeningViewer : public AppFixture {
 protected:
  std::vector<ViewerWindow*> open_windows() { return panels_.viewers->windows(); }
  void double_click(GridCanvas* grid, int square) {
    press(grid, centre_of(square));
    testing::send_mouse(grid, QEvent::MouseButtonDblClick, centre_of(square), Qt::LeftButton);
    testing::send_mouse(grid, QEvent::MouseButtonRelease, centre_of(square), Qt::LeftButton);
  }
  // The text the grid's hover shows over a square, as the toolkit asks for it.
  QString hover(GridCanvas* grid, int square) {
    QToolTip::hideText();
    EXPECT_TRUE(testing::pump_until([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, centre_of(square), grid->mapToGlobal(centre_of(square)));
    QApplication::sendEvent(grid, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
};

TEST_F(OpeningViewer, TheButtonSitsInTheEmptyEndOfTheLastPixelRow) {
  // The target label's row has no width to spare, so the button takes space that shows
  // nothing and answers for no pixel: the end of the ninth row, right of pixel 170.
  PixelCanvas* canvas = panels_.pixels->cv_pix;
  QPushButton* button = panels_.pixels->btn_view;
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), "View universe");
  EXPECT_EQ(button->parentWidget(), canvas);
  const QRect place = button->geometry();
  const Rect last = pixel_square(PIXEL_COUNT - 1);
  EXPECT_GT(place.left(), last.right() + PX_P) << "clear of the last pixel and its gap";
  EXPECT_LE(place.right(), pixel_square(PIXEL_COLUMNS - 1).right());
  EXPECT_EQ(place.top(), last.y);
  EXPECT_LE(place.bottom(), last.bottom());
  for (const QPoint corner : {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()}) {
    EXPECT_EQ(pixel_at({corner.x(), corner.y()}), std::nullopt);
  }
  EXPECT_GE(button->width(), button->sizeHint().width()) << "its text is not cut";
}

TEST_F(OpeningViewer, TheButtonOpensTheTargetUniverseAndADoubleClickItsSquare) {
  type_into(panels_.traffic->spin_net, "3");
  press(panels_.traffic->cv_sub, centre_of(2));
  press(panels_.traffic->cv_uni, centre_of(3));
  panels_.pixels->btn_view->click();
  ASSERT_EQ(open_windows().size(), 1u);
  EXPECT_EQ(open_windows()[0]->universe(), 547);  // (3 - 1) * 256 + 2 * 16 + 3
  EXPECT_TRUE(open_windows()[0]->isVisible());
  EXPECT_TRUE(open_windows()[0]->isWindow()) << "a window of its own";

  double_click(panels_.traffic->cv_uni, 9);
  ASSERT_EQ(open_windows().size(), 2u) << "two universes side by side";
  EXPECT_EQ(open_windows()[1]->universe(), 553);
  EXPECT_EQ(engine_.settings().target_uni.load(), 9) << "the first press selected the square";

  panels_.pixels->btn_view->click();
  EXPECT_EQ(open_windows().size(), 2u) << "the window on 553 is raised, not opened twice";
  open_windows()[0]->close();
  testing::process_events();
  EXPECT_EQ(open_windows().size(), 1u);
}

TEST_F(OpeningViewer, ViewersFollowTheRunAndCloseWithTheMainWindow) {
  panels_.pixels->btn_view->click();
  ViewerWindow* first = open_windows().at(0);
  EXPECT_FALSE(first->refreshing());
  start();
  EXPECT_TRUE(first->refreshing());
  double_click(panels_.traffic->cv_uni, 4);
  EXPECT_TRUE(open_windows().at(1)->refreshing()) << "opened during a run";
  stop();
  EXPECT_FALSE(first->refreshing());

  app_.close();
  testing::process_events();
  EXPECT_TRUE(open_windows().empty());
}

TEST_F(OpeningViewer, HoverOverUniverseAndSubNetSquaresNamesTheirUniverses) {
  type_into(panels_.traffic->spin_net, "2");
  press(panels_.traffic->cv_sub, centre_of(1));
  EXPECT_EQ(hover(panels_.traffic->cv_uni, 3), "Universe 275 (Art-Net 1:1:3 = Net 2 \u00B7 1 \u00B7 3)\n0.0 packets/s");
  EXPECT_EQ(hover(panels_.traffic->cv_sub, 4), "Universes 320-335 (Art-Net 1:4:0 to 1:4:15 = Net 2 \u00B7 4 \u00B7 0 to 15)\n0.0 packets/s");
  type_into(panels_.traffic->spin_net, "");
  EXPECT_EQ(hover(panels_.traffic->cv_uni, 3), "") << "no universe while the Net box cannot be read";
}

TEST_F(OpeningViewer, AnUnreadableNetOpensNothingAndSaysSoInTheLog) {
  type_into(panels_.traffic->spin_net, "");
  panels_.pixels->btn_view->click();
  EXPECT_TRUE(open_windows().empty());
  EXPECT_TRUE(logged("Viewer: the Net box cannot be read; no universe to view"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OpeningViewer, ShowsWhatArrivesOnTheWire) {
  engine_.settings().protocol_mode.store(Protocol::sACN);
  start();
  double_click(panels_.traffic->cv_uni, 1);  // Net 1, Sub-Net 0: universe 1
  ViewerWindow* window = open_windows().at(0);
  ASSERT_EQ(window->universe(), 1);

  testing::E131Packet packet;
  packet.universe = 1;
  packet.channels = testing::ramp(512);
  // A datagram may be read before the run's receiver is up; resend until one lands.
  ASSERT_TRUE(testing::pump_until([&] {
    testing::send_to_loopback(wire_.ports[1], packet.build());
    ++packet.sequence;
    return window->cv_levels->cell_text(511) == "0" && window->cv_levels->cell_text(0) == "1";
  }));
  EXPECT_EQ(window->cv_levels->cell_text(254), "255");
  EXPECT_THAT(window->cv_levels->tooltip_text(0).toStdString(),
              ::testing::StartsWith("Channel 1\nLevel 1 = 1% = 0x01\nSource: 127.0.0.1"));

  const QAbstractItemModel& sources = *window->sources_model();
  ASSERT_GE(sources.rowCount(), 1);
  const auto cell = [&](SourceColumn column) {
    return sources.index(0, static_cast<int>(column)).data().toString();
  };
  EXPECT_EQ(cell(SourceColumn::Ip), "127.0.0.1");
  EXPECT_EQ(cell(SourceColumn::Protocol), "sACN");
  EXPECT_EQ(cell(SourceColumn::State), "live");

  const UniverseListModel& list = *window->universes_model();
  const auto row = list.row_of(1);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(list.index(*row, static_cast<int>(UniverseColumn::Protocol)).data().toString(), "sACN");
  EXPECT_EQ(list.index(*row, static_cast<int>(UniverseColumn::Sources)).data().toString(), "1");
  stop();
}

}  // namespace
}  // namespace lumivane
