// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "app_fixture.h"
#include "support/received_packets.h"
#include "ui/display_refresh.h"
#include "ui/panels/device_section.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/wave_canvas.h"
#include "ui/panels/wave_section.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using testing::centre_of;
using testing::painted_colour;
using testing::press;
using testing::pump_for;
using testing::type_into;
using namespace std::chrono_literals;

// A running monitor whose state the test fills by hand, on its own clock, and whose
// refreshes it runs itself: between them no event is processed, so no timer interferes.
class Refresh : public AppFixture {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  DisplayRefresh& refresh() { return *panels_.refresh; }
  void receive(UniverseId universe, std::vector<std::uint8_t> values, const std::string& ip = "10.0.0.1") {
    engine_.on_packet_received(
        testing::artdmx_packet(universe, std::move(values), ip, engine_.state().now()));
  }
  void poll_reply(const std::string& ip, const std::string& long_name, const std::string& oem) {
    engine_.on_packet_received(testing::reply_packet(PollReplyInfo{"short", long_name, oem}, ip));
  }
  const std::array<SquareLook, GRID_SQUARES>& rects_sub() { return panels_.traffic->cv_sub->rects(); }
  const std::array<SquareLook, GRID_SQUARES>& rects_uni() { return panels_.traffic->cv_uni->rects(); }
  const PixelColours& rects_pix() { return panels_.pixels->cv_pix->rects(); }
  std::vector<int> active(const std::array<SquareLook, GRID_SQUARES>& squares) {
    std::vector<int> lit;
    for (int i = 0; i < GRID_SQUARES; ++i) {
      if (squares[static_cast<std::size_t>(i)].fill == COLOR_ACTIVE) lit.push_back(i);
    }
    return lit;
  }
  QStringList table_row(int row, const QModelIndex& parent = {}) {
    const QAbstractItemModel* model = panels_.devices->tree_dev->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
      texts << model->index(row, column, parent).data().toString();
    return texts;
  }
  int table_rows() { return panels_.devices->tree_dev->model()->rowCount(); }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Refresh, AUniverseIsActiveForLessThanTwoSeconds) {
  press(panels_.traffic->cv_sub, centre_of(1));
  struct Case {
    double age;
    bool active;
  };
  const Case cases[] = {{0.0, true}, {1.9, true}, {1.999, true}, {2.0, false}, {5.0, false}};
  double seen = 200.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    clock_.set(seen);
    receive(17, {1, 2, 3});  // Net 1, Sub-Net 1, Universe 1
    clock_.set(seen + c.age);
    refresh().update_ui_frame();
    EXPECT_EQ(active(rects_sub()), c.active ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(active(rects_uni()), c.active ? std::vector<int>{1} : std::vector<int>{});
    seen += 10.0;
  }
}

TEST_F(Refresh, TheSelectionIsOutlinedAndTheRestThin) {
  press(panels_.traffic->cv_sub, centre_of(4));
  press(panels_.traffic->cv_uni, centre_of(11));
  refresh().update_ui_frame();
  for (int i = 0; i < GRID_SQUARES; ++i) {
    SCOPED_TRACE(i);
    const auto look = [](bool selected) {
      return selected ? SquareLook{COLOR_INACTIVE, COLOR_SELECTED, 3} : SquareLook{COLOR_INACTIVE, "#555", 1};
    };
    EXPECT_EQ(rects_sub()[static_cast<std::size_t>(i)], look(i == 4));
    EXPECT_EQ(rects_uni()[static_cast<std::size_t>(i)], look(i == 11));
  }
}

TEST_F(Refresh, NetChoosesWhichUniversesLight) {
  receive(17, {1});   // Net 1, Sub-Net 1, Universe 1
  receive(300, {1});  // Net 2, Sub-Net 2, Universe 12
  clock_.set(100.5);
  struct Case {
    const char* net;
    int sub;
    std::vector<int> subnets;
    std::vector<int> universes;
  };
  const std::vector<Case> cases = {
      {"2", 0, {2}, {}},  {"2", 2, {2}, {12}}, {"1", 1, {1}, {1}},
      {"0", 1, {1}, {1}}, {"-4", 1, {1}, {1}}, {"3", 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Net ") + c.net + " Sub-Net " + std::to_string(c.sub));
    type_into(panels_.traffic->spin_net, c.net);
    press(panels_.traffic->cv_sub, centre_of(c.sub));
    refresh().update_ui_frame();
    EXPECT_EQ(active(rects_sub()), c.subnets);
    EXPECT_EQ(active(rects_uni()), c.universes);
  }
}

TEST_F(Refresh, SquaresArePaintedAsTheirModelSays) {
  receive(3, {1});
  press(panels_.traffic->cv_uni, centre_of(3));
  refresh().update_ui_frame();
  GridCanvas* grid = panels_.traffic->cv_uni;
  const Rect lit = grid_square(3);
  EXPECT_EQ(painted_colour(grid, {lit.x + 5, lit.y + 5}), QColor(COLOR_ACTIVE));
  EXPECT_EQ(painted_colour(grid, {lit.x, lit.y + 14}), QColor(COLOR_SELECTED));
  const Rect dark = grid_square(4);
  EXPECT_EQ(painted_colour(grid, {dark.x + 5, dark.y + 5}), QColor(COLOR_INACTIVE));
  EXPECT_EQ(painted_colour(grid, {dark.x, dark.y + 14}), QColor("#555"));
}

TEST_F(Refresh, PixelsFollowTheColourOrder) {
  struct Case {
    const char* order;
    std::vector<std::uint8_t> frame;
    const char* pixel0;
  };
  const Case cases[] = {
      {"RGB", {10, 20, 30}, "#0a141e"},
      {"GRB", {10, 20, 30}, "#140a1e"},
      {"BRG", {10, 20, 30}, "#141e0a"},
      {"RGBW", {200, 100, 0, 100}, "#ffc864"},  // white added to each, capped
      {"RGBW", {10, 20, 30}, "#000"},           // not all four channels present
      {"RGB", {}, "#000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    receive(0, c.frame);
    panels_.pixels->combo_color->setCurrentText(c.order);
    refresh().update_ui_frame();
    EXPECT_EQ(rects_pix()[0].fill_text(), c.pixel0);
    for (std::size_t p = 1; p < PIXEL_COUNT; ++p) ASSERT_EQ(rects_pix()[p].fill_text(), "#000") << p;
  }
  receive(0, {10, 20, 30});
  panels_.pixels->combo_color->setCurrentText("RGB");
  refresh().update_ui_frame();
  const Rect square = pixel_square(0);
  EXPECT_EQ(painted_colour(panels_.pixels->cv_pix, {square.x + 10, square.y + 10}), QColor("#0a141e"));
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Every pixel changing repaints the whole grid, but the viewer's button on the canvas
// covers no pixel: repainting it (its text, through its style sheet) at every refresh
// would cost as much as the pixels themselves.
TEST_F(Refresh, ChangedPixelsRepaintTheGridButNotTheButtonOnIt) {
  PixelCanvas* canvas = panels_.pixels->cv_pix;
  ASSERT_TRUE(testing::pump_until([&] { return canvas->isVisible() && panels_.pixels->btn_view->isVisible(); }));
  testing::pump_for(50ms);  // the first paint of everything
  const PaintCounter canvas_paints(canvas);
  const PaintCounter button_paints(panels_.pixels->btn_view);
  for (std::uint8_t level : {40, 80, 120}) {
    SCOPED_TRACE(static_cast<int>(level));
    receive(0, std::vector<std::uint8_t>(DMX_CHANNELS, level));
    const int before = canvas_paints.paints;
    refresh().update_ui_frame();
    ASSERT_TRUE(testing::pump_until([&] { return canvas_paints.paints > before; }));
  }
  EXPECT_EQ(button_paints.paints, 0);
  const Rect last = pixel_square(PIXEL_COUNT - 1);  // grab() paints the button too, so last
  EXPECT_EQ(painted_colour(canvas, {last.x + 10, last.y + 10}), QColor(120, 120, 120));
}

// The grid is kept as an image between refreshes: one that grows with the window is
// painted whole again, outlines, background and the colours last set included.
TEST_F(Refresh, TheGridIsPaintedWholeAgainWhenTheCanvasGrows) {
  receive(0, {200, 100, 50});
  refresh().update_ui_frame();
  PixelCanvas* canvas = panels_.pixels->cv_pix;
  canvas->resize(canvas->width() + 40, canvas->height() + 30);
  const Rect first = pixel_square(0);
  const Rect second = pixel_square(1);
  const QImage painted = canvas->grab().toImage();
  EXPECT_EQ(painted.pixelColor(first.x + 10, first.y + 10), QColor(200, 100, 50));
  EXPECT_EQ(painted.pixelColor(second.x + 10, second.y + 10), QColor(0, 0, 0));
  EXPECT_EQ(painted.pixelColor(first.x, first.y + 10), QColor(PixelCanvas::OUTLINE));
  EXPECT_EQ(painted.pixelColor(first.x - 1, first.y + 10), QColor(BG_CANVAS));
  EXPECT_EQ(painted.pixelColor(canvas->width() - 2, canvas->height() - 2), QColor(BG_CANVAS));
}

// The grid's image is kept at the screen's own scale, and a change writes only the squares
// that changed into it: at any scale (ctest runs this once more with QT_SCALE_FACTOR=2)
// each square reads its colour inside and the outline at its edge, and the squares around
// it and the background are left as they were.
TEST_F(Refresh, ChangedSquaresArePaintedExactlyAtTheScreensScale) {
  PixelCanvas* canvas = panels_.pixels->cv_pix;
  ASSERT_TRUE(testing::pump_until([&] { return canvas->isVisible(); }));
  const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
  EXPECT_EQ(canvas->devicePixelRatioF(), scale);
  receive(0, {200, 100, 50, 0, 0, 0, 10, 20, 30});
  refresh().update_ui_frame();
  receive(0, {200, 100, 50, 90, 180, 255, 10, 20, 30});  // only the second square changes
  refresh().update_ui_frame();
  const QImage painted = canvas->grab().toImage();
  ASSERT_EQ(painted.devicePixelRatio(), scale);
  const auto at = [&](int x, int y) {
    return painted.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  const QColor expected[] = {QColor(200, 100, 50), QColor(90, 180, 255), QColor(10, 20, 30), QColor(0, 0, 0)};
  for (std::size_t p = 0; p < std::size(expected); ++p) {
    SCOPED_TRACE(p);
    const Rect square = pixel_square(static_cast<int>(p));
    EXPECT_EQ(at(square.x + square.width / 2, square.y + square.height / 2), expected[p]);
    EXPECT_EQ(at(square.x + 1, square.y + 1), expected[p]);
    EXPECT_EQ(at(square.right() - 2, square.bottom() - 2), expected[p]);
    EXPECT_EQ(at(square.x, square.y + square.height / 2), QColor(PixelCanvas::OUTLINE));
  }
  const Rect first = pixel_square(0);
  EXPECT_EQ(at(first.x - 1, first.y + first.height / 2), QColor(BG_CANVAS));
}

TEST_F(Refresh, AUniverseNeverSeenShowsZeros) {
  press(panels_.traffic->cv_uni, centre_of(9));
  refresh().update_ui_frame();
  for (const PixelColour& pixel : rects_pix()) ASSERT_EQ(pixel.fill_text(), "#000000");
  panels_.pixels->combo_color->setCurrentText("RGBW");
  refresh().update_ui_frame();
  EXPECT_EQ(rects_pix()[127].fill_text(), "#000000");
  EXPECT_EQ(rects_pix()[128].fill_text(), "#000") << "512 zeros hold 128 four-channel pixels";
  EXPECT_EQ(rects_pix()[169].fill_text(), "#000");
}

TEST_F(Refresh, StripsSampleTenChannelsFromTheStartChannel) {
  std::vector<std::uint8_t> frame(512);
  for (std::size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<std::uint8_t>(k % 250 + 1);
  receive(0, frame);
  struct Case {
    const char* start;
    int first_label;
    std::vector<int> samples;
  };
  const std::vector<Case> cases = {
      {"1", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"512", 512, {frame[511], 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"0", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // unreadable: from channel 1
      {"abc", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"250.7", 250, {250, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("start '") + c.start + "'");
    type_into(panels_.waves->spin_start, c.start);
    refresh().update_ui_frame();
    for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(panels_.waves->wave_labels[i]->text(), QString::number(c.first_label + static_cast<int>(i)));
      const WaveCanvas* strip = panels_.waves->wave_canvases[i];
      EXPECT_EQ(strip->wave_text(), QString::number(c.samples[i]));
      const auto line = strip->wave_line();
      ASSERT_GE(line.size(), 2u);
      EXPECT_EQ(line.back(), wave_point(line.size() - 1, static_cast<std::uint8_t>(c.samples[i]), strip->width()));
    }
  }
}

TEST_F(Refresh, TheFirstRefreshLeavesTheLinesAsBuiltAndTheSecondDrawsASegment) {
  ASSERT_EQ(refresh().wave_history().samples(0).size(), 1u) << "START made the first refresh";
  for (const WaveCanvas* strip : panels_.waves->wave_canvases) {
    EXPECT_THAT(strip->wave_line(), ElementsAre(WavePoint{0, 0}, WavePoint{0, 0}));
  }
  refresh().update_ui_frame();
  for (const WaveCanvas* strip : panels_.waves->wave_canvases) {
    EXPECT_THAT(strip->wave_line(), ElementsAre(WavePoint{0, 40}, wave_point(1, 0, strip->width())))
        << "flat along the bottom";
  }
  receive(0, {255});
  for (int i = 0; i < 120; ++i) refresh().update_ui_frame();
  const WaveCanvas* strip = panels_.waves->wave_canvases[0];
  const auto line = strip->wave_line();
  ASSERT_EQ(line.size(), 100u) << "the newest 100 samples";
  EXPECT_EQ(line.front(), (WavePoint{0, 0}));
  EXPECT_EQ(line.back(), (WavePoint{strip->width() - 1.0, 0})) << "reaching the strip's right edge";
}

TEST_F(Refresh, TheTableIsRedrawnAtMostOnceASecondInFirstSeenOrder) {
  clock_.set(100.0);
  receive(0, {1}, "10.0.0.1");
  refresh().update_ui_frame();
  ASSERT_EQ(table_rows(), 1);
  EXPECT_EQ(table_row(0), QStringList({"\U0001F4E1 TX", "10.0.0.1", "Unknown Controller", "???", ""}));

  clock_.set(100.5);
  poll_reply("10.0.0.2", "Node B", "0x0431");
  refresh().update_ui_frame();
  EXPECT_EQ(table_rows(), 1) << "too soon after the last redraw";
  clock_.set(101.0);
  refresh().update_ui_frame();
  EXPECT_EQ(table_rows(), 1) << "exactly 1.0 s is not more than 1.0 s";
  clock_.set(101.01);
  refresh().update_ui_frame();
  ASSERT_EQ(table_rows(), 2);
  EXPECT_EQ(table_row(1), QStringList({"\U0001F7E2 Online", "10.0.0.2", "Node B", "OEM 0x0431", ""}));

  clock_.set(101.5);
  poll_reply("10.0.0.1", "Node A", "0x00A5");  // an update keeps the row where it was
  receive(0, {1}, "10.0.0.3");
  clock_.set(102.2);
  refresh().update_ui_frame();
  ASSERT_EQ(table_rows(), 3);
  EXPECT_EQ(table_row(0), QStringList({"\U0001F4E1 TX", "10.0.0.1", "Node A", "OEM 0x00A5", ""}));
  EXPECT_EQ(table_row(2)[1], "10.0.0.3");
  clock_.set(110.0);
  refresh().update_ui_frame();
  EXPECT_EQ(table_rows(), 3) << "no request, no redraw";
}

// A node of eight ports answering as two BindIndex replies is one row that expands to its
// ports; when it stops answering polls it stays, greyed, with when it was last seen.
TEST_F(Refresh, ANodeRowExpandsToItsPortsAndGreysWhenGone) {
  clock_.set(100.0);
  for (std::uint8_t page = 1; page <= 2; ++page) {
    PollReplyInfo reply{"rack", "Rack \u202Eevil", "0x0431"};
    reply.node_report = "#0001 [0012] OK";
    reply.esta = 0x414C;
    reply.bind_ip = testing::ip_number("10.0.0.20");
    reply.bind_index = page;
    reply.net_switch = 1;
    reply.sub_switch = static_cast<std::uint8_t>(page - 1);
    reply.port_count = 4;
    for (std::uint8_t i = 0; i < 4; ++i) reply.ports[i] = {PORT_TYPE_OUTPUT, 0, PORT_GOOD_DATA, 0, 0, i};
    engine_.on_packet_received(testing::reply_packet(reply, "10.0.0.20", 100.0));
  }
  clock_.set(101.5);
  refresh().update_ui_frame();
  ASSERT_EQ(table_rows(), 1);
  EXPECT_EQ(table_row(0), QStringList({"\U0001F7E2 Online", "10.0.0.20", "Rack [U+202E]evil",
                                       "Artistic Licence Engineering Ltd.", "#0001 [0012] OK"}))
      << "names pass the visible-text conversion";
  const QAbstractItemModel* model = panels_.devices->tree_dev->model();
  const QModelIndex node = model->index(0, 0);
  ASSERT_EQ(model->rowCount(node), 8);
  EXPECT_EQ(table_row(0, node), QStringList({"Output", "Port 1", "Port-Address 256 (Net 2 \u00B7 0 \u00B7 0)",
                                             "Data", "DMX512"}));
  EXPECT_EQ(table_row(7, node)[1], "Port 8");
  EXPECT_EQ(table_row(7, node)[2], "Port-Address 275 (Net 2 \u00B7 1 \u00B7 3)");
  panels_.devices->tree_dev->expand(node);

  for (const double at : {103.0, 106.0, 109.0, 112.0}) engine_.state().device_table().note_poll(at);
  clock_.set(112.5);
  refresh().update_ui_frame();
  EXPECT_EQ(table_row(0)[0], "\u26AA Gone");
  EXPECT_TRUE(table_row(0)[4].startsWith("last seen ")) << table_row(0)[4].toStdString();
  EXPECT_EQ(model->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(TEXT_NOTE));
  EXPECT_EQ(model->rowCount(node), 8) << "the row and its ports stay";
  EXPECT_TRUE(panels_.devices->tree_dev->isExpanded(node));
}

TEST_F(Refresh, ARequestPendingAtStopIsDrawnByTheNextRun) {
  clock_.set(100.0);
  receive(0, {1}, "10.0.0.1");
  refresh().update_ui_frame();
  clock_.set(100.4);
  receive(0, {1}, "10.0.0.2");
  stop();
  clock_.set(105.0);
  start();
  EXPECT_EQ(table_rows(), 2);
}

TEST_F(Refresh, UnreadableNetSkipsTheDrawingButKeepsTheCycle) {
  receive(0, {9, 9, 9});
  type_into(panels_.traffic->spin_net, "");
  const auto samples = refresh().wave_history().samples(0).size();
  const auto pixels = rects_pix();
  clock_.set(103.0);
  receive(5, {1}, "10.0.0.7");
  refresh().update_ui_frame();
  EXPECT_EQ(refresh().wave_history().samples(0).size(), samples);
  EXPECT_EQ(rects_pix(), pixels);
  EXPECT_TRUE(refresh().periodic_pending());
  EXPECT_EQ(table_rows(), 2) << "the table throttle runs before the selection";
  type_into(panels_.traffic->spin_net, "1");
  refresh().update_ui_frame();
  EXPECT_EQ(rects_pix()[0].fill_text(), "#090909");
}

TEST_F(Refresh, AClickWithUnreadableNetRequestsNoRefresh) {
  pump_for(20ms);
  const int manual = refresh().counts().manual;
  type_into(panels_.traffic->spin_net, "");
  press(panels_.traffic->cv_sub, centre_of(3));
  pump_for(60ms);
  EXPECT_EQ(refresh().counts().manual, manual);
  type_into(panels_.traffic->spin_net, "1");
  press(panels_.traffic->cv_sub, centre_of(3));
  ASSERT_TRUE(testing::pump_until([&] { return refresh().counts().manual == manual + 1; }));
  EXPECT_EQ(rects_sub()[3].outline, COLOR_SELECTED) << "the click's own refresh moved the outline";
}

TEST_F(Refresh, PollButtonPollsWhileArtNetRuns) {
  panels_.devices->btn_poll->click();
  EXPECT_TRUE(logged("Sending ArtPoll..."));
  const auto poll = wire_.polls.next();
  ASSERT_TRUE(poll.has_value());
  EXPECT_EQ(poll->bytes.size(), 14u);
}

TEST_F(Refresh, LinkFieldsAreLockedWhileRunning) {
  EXPECT_FALSE(panels_.entry_json_ip->isEnabled());
  EXPECT_FALSE(panels_.entry_json_port->isEnabled());
  stop();
  EXPECT_TRUE(panels_.entry_json_ip->isEnabled());
  EXPECT_TRUE(panels_.entry_json_port->isEnabled());
  start();
}

TEST_F(Refresh, HighSpeedChoosesTheDelayAtEveryRefresh) {
  EXPECT_EQ(refresh().pending_delay(), 50ms);
  panels_.waves->check_high_speed->setChecked(true);
  EXPECT_TRUE(engine_.settings().high_speed_mode.load());
  refresh().update_ui_frame();
  EXPECT_EQ(refresh().pending_delay(), 20ms);
  panels_.waves->check_high_speed->setChecked(false);
  refresh().update_ui_frame();
  EXPECT_EQ(refresh().pending_delay(), 50ms);
}

// Refreshes until one goes quiet; false when none did within a full wave history and more.
bool refresh_until_quiet(DisplayRefresh& refresh) {
  for (std::size_t i = 0; i < WAVE_SAMPLES + 2 * DisplayRefresh::QUIET_AFTER && !refresh.quiet(); ++i)
    refresh.update_ui_frame();
  return refresh.quiet();
}

// Nothing changing, the refresh repaints nothing and slows to the table's pace; a changed
// frame or the operator's hand brings the usual pace back at once. A lit square can still
// fade, so it keeps the pace.
TEST_F(Refresh, NothingChangingGoesQuietUntilAFrameChangesOrTheOperatorActs) {
  clock_.set(100.0);
  receive(0, {9, 9, 9});
  for (int i = 0; i < 150; ++i) refresh().update_ui_frame();
  EXPECT_FALSE(refresh().quiet()) << "universe 0 is lit and fades 2 s after it was seen";
  EXPECT_EQ(refresh().pending_delay(), 50ms);

  clock_.set(103.0);
  ASSERT_TRUE(refresh_until_quiet(refresh()));
  EXPECT_TRUE(active(rects_uni()).empty());
  EXPECT_TRUE(refresh().periodic_pending());
  EXPECT_EQ(refresh().pending_delay(), DisplayRefresh::QUIET_DELAY);
  const WaveCanvas* strip = panels_.waves->wave_canvases[0];
  const auto painted = strip->wave_line();
  refresh().update_ui_frame();
  EXPECT_EQ(strip->wave_line(), painted);

  receive(0, {1, 2, 3});  // as a receive thread would: the wake-up is posted
  ASSERT_TRUE(testing::pump_until([&] { return !refresh().quiet(); }));
  ASSERT_TRUE(testing::pump_until([&] { return rects_pix()[0].fill_text() == "#010203"; }));
  EXPECT_EQ(refresh().pending_delay(), 50ms);

  clock_.set(106.0);
  ASSERT_TRUE(refresh_until_quiet(refresh()));
  QCheckBox* high_speed = panels_.waves->check_high_speed;
  press(high_speed, high_speed->rect().center());  // the operator's click, no frame changed
  EXPECT_FALSE(refresh().quiet());
  ASSERT_TRUE(testing::pump_until([&] { return refresh().pending_delay() == 20ms; }));
}

// Periodic refreshes in `window`: with one pending at a time, at most one per 50 ms.
constexpr auto WINDOW = 500ms;
constexpr int MOST_PERIODIC = static_cast<int>(WINDOW / 50ms) + 2;

TEST_F(Refresh, ClicksAddOneRefreshEachAndNeverASecondCycle) {
  const RefreshCounts before = refresh().counts();
  for (int i = 0; i < 30; ++i) {
    press(i % 2 == 0 ? panels_.traffic->cv_sub : panels_.traffic->cv_uni, centre_of(i % 16));
  }
  pump_for(WINDOW);
  const RefreshCounts after = refresh().counts();
  EXPECT_EQ(after.manual - before.manual, 30);
  EXPECT_GE(after.periodic - before.periodic, 1) << "the cycle goes on";
  EXPECT_LE(after.periodic - before.periodic, MOST_PERIODIC);
  EXPECT_TRUE(refresh().periodic_pending());
}

TEST_F(Refresh, StopThenStartAtOnceStillHasOnePeriodicRefresh) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    pump_for(30ms);
    stop();
    start();  // well within the 50 ms the earlier run's refresh is pending for
    const int before = refresh().counts().periodic;
    pump_for(WINDOW);
    EXPECT_GE(refresh().counts().periodic - before, 1);
    EXPECT_LE(refresh().counts().periodic - before, MOST_PERIODIC);
  }
}

TEST_F(Refresh, StopEndsTheCycleAndKeepsWhatWasDrawn) {
  receive(0, {50, 60, 70});
  refresh().update_ui_frame();
  stop();
  ASSERT_TRUE(testing::pump_until([&] { return !refresh().periodic_pending(); }, 200ms));
  const RefreshCounts stopped = refresh().counts();
  refresh().trigger_manual_update();
  press(panels_.traffic->cv_uni, centre_of(6));
  pump_for(150ms);
  EXPECT_EQ(refresh().counts().periodic, stopped.periodic);
  EXPECT_EQ(refresh().counts().manual, stopped.manual);
  EXPECT_EQ(rects_pix()[0].fill_text(), "#323c46") << "the last drawn frame stays";
  // The selection's outline follows the click, so the operator sees where the tools will
  // act; the squares' fills stay as last drawn.
  EXPECT_EQ(rects_uni()[0].outline, "#555");
  EXPECT_EQ(rects_uni()[6].outline, COLOR_SELECTED);
  EXPECT_EQ(engine_.settings().target_uni.load(), 6);
  start();  // TearDown stops again
}

// Once the universe's last sender has gone (Art-Net keeps one 10 s), the cache keeps its
// levels and the pixel grid shows them as held: dimmed, with when the data stopped; a new
// datagram makes them live again.
TEST_F(Refresh, LevelsOfAUniverseWhoseSendersAllWentAreDrawnAsHeld) {
  PixelCanvas* pixels = panels_.pixels->cv_pix;
  clock_.set(100.0);
  receive(0, {250, 250, 250});
  refresh().update_ui_frame();
  EXPECT_TRUE(pixels->held().isEmpty());
  const QPoint first(pixel_square(0).x + 4, pixel_square(0).y + 4);
  const int live_lightness = testing::painted_colour(pixels, first).lightness();

  clock_.set(111.0);
  refresh().update_ui_frame();
  EXPECT_EQ(rects_pix()[0].fill_text(), "#fafafa") << "the cache keeps the levels";
  EXPECT_TRUE(pixels->held().startsWith("Held since ")) << pixels->held().toStdString();
  EXPECT_LT(testing::painted_colour(pixels, first).lightness(), live_lightness / 2) << "dimmed";

  receive(0, {250, 250, 250});
  refresh().update_ui_frame();
  EXPECT_TRUE(pixels->held().isEmpty());
}

}  // namespace
}  // namespace lumivane
