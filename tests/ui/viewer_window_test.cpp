// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QRegularExpression>

#include "app_fixture.h"
#include "display/held_levels.h"
#include "display/level_grid.h"
#include "fake_viewer_source.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/panels/held_overlay.h"
#include "ui/theme.h"
#include "ui/viewer/viewer_window.h"

namespace lumivane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeViewerSource;
using testing::pump_until;

constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a << 24 | b << 16 | c << 8 | d);
}

SourceView sacn(std::uint32_t address, const char* name, int priority, std::uint8_t cid0) {
  SourceView s;
  s.protocol = Protocol::sACN;
  s.ip = address;
  s.name = name;
  s.cid = {cid0, 0x11, 0x22, 0x33, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  s.priority = priority;
  s.packets_per_second = 44;
  s.first_seen = 90;
  s.last_seen = 99.5;
  return s;
}

SourceView artnet(std::uint32_t address) {
  SourceView s;
  s.ip = address;
  s.priority = 0;
  s.packets_per_second = 30;
  s.first_seen = 95;
  s.last_seen = 99.8;
  return s;
}

UniverseSummary summary_of(const UniverseDetail& detail, double last_seen) {
  UniverseSummary row;
  row.universe = detail.universe;
  row.protocol = detail.sources.empty() ? Protocol::ArtNet : detail.sources[0].protocol;
  for (const SourceView& s : detail.sources) {
    row.live_sources += s.status == SourceStatus::Live ? 1 : 0;
    row.packets_per_second += s.packets_per_second;
  }
  row.last_seen = last_seen;
  return row;
}

// Four universes as the merge reports them.
struct Traffic {
  // Universe 1: one sACN source; channel n carries n mod 256.
  static UniverseDetail one_source() {
    UniverseDetail d;
    d.universe = 1;
    std::vector<std::uint8_t> levels(512);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>((i + 1) % 256);
    d.frame = DmxFrame(levels);
    d.sources = {sacn(ip(192, 168, 1, 10), "Desk A", 100, 0xa1)};
    d.sources[0].levels = d.frame;
    d.owners.fill({0, SlotReason::Single, 100});
    return d;
  }
  // Universe 2: two sACN sources, priority 120 beats 100 on every slot.
  static UniverseDetail two_priorities() {
    UniverseDetail d;
    d.universe = 2;
    d.frame = DmxFrame(std::vector<std::uint8_t>(512, 200));
    d.sources = {sacn(ip(10, 0, 0, 1), "Main", 120, 0xb1), sacn(ip(10, 0, 0, 2), "Backup", 100, 0xb2)};
    d.sources[1].per_address_priority = true;
    d.sources[0].levels = d.frame;
    d.sources[1].levels = DmxFrame(std::vector<std::uint8_t>(512, 50));
    d.sources[1].slot_priorities = DmxFrame(std::vector<std::uint8_t>(512, 100));
    d.owners.fill({0, SlotReason::Priority, 120});
    return d;
  }
  // Universe 35: two Art-Net senders merged highest level first, each winning some slots.
  static UniverseDetail artnet_htp() {
    UniverseDetail d;
    d.universe = 35;
    std::vector<std::uint8_t> levels(512, 0);
    levels[0] = 255;  // from the first
    levels[1] = 128;  // from the second
    d.frame = DmxFrame(levels);
    d.sources = {artnet(ip(2, 0, 0, 5)), artnet(ip(2, 0, 0, 6))};
    d.sources[0].levels = DmxFrame(std::vector<std::uint8_t>{255, 0});
    d.sources[1].levels = DmxFrame(std::vector<std::uint8_t>{0, 128});
    d.owners.fill({0, SlotReason::Htp});
    d.owners[1] = {1, SlotReason::Htp};
    return d;
  }
  // Universe 7: its only source went silent; the last levels stay, driven by nobody.
  static UniverseDetail lost_source() {
    UniverseDetail d;
    d.universe = 7;
    d.frame = DmxFrame(std::vector<std::uint8_t>{9, 8, 7});
    d.sources = {sacn(ip(10, 0, 0, 9), "Gone", 100, 0xc1)};
    d.sources[0].status = SourceStatus::Lost;
    d.sources[0].packets_per_second = 0;
    d.sources[0].last_seen = 80;
    return d;
  }
};

class Viewer : public ::testing::Test {
 protected:
  Viewer() {
    for (const UniverseDetail& d :
         {Traffic::one_source(), Traffic::two_priorities(), Traffic::artnet_htp(), Traffic::lost_source()}) {
      source_.details[d.universe] = d;
      source_.summaries.push_back(summary_of(d, d.universe == 7 ? 80.0 : 99.5));
    }
    UniverseSummary announced;
    announced.universe = 60;
    announced.protocol = Protocol::sACN;
    source_.summaries.push_back(announced);
  }

  std::unique_ptr<ViewerWindow> open(UniverseId universe) {
    auto window = std::make_unique<ViewerWindow>(
        source_, [this](const std::string& line) { log_.push_back(line); }, universe);
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    window->show();
    testing::process_events();
    return window;
  }

  static QStringList row_texts(const QAbstractItemModel& model, int row) {
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.index(row, c).data().toString();
    return texts;
  }
  static QStringList column_texts(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.index(r, column).data().toString();
    return texts;
  }

  FakeViewerSource source_;
  std::vector<std::string> log_;
};

TEST_F(Viewer, OneSourceShowsEveryLevelItsSourceAndTheUniverseList) {
  const auto window = open(1);
  LevelGridCanvas& grid = *window->cv_levels;
  EXPECT_EQ(window->lbl_universe->text(), "sACN Universe 1 - 1 live source - 44.0 packets/s");
  EXPECT_EQ(window->windowTitle(), "Lumivane - Universe 1");
  for (const auto& [index, text] :
       std::vector<std::pair<int, QString>>{{0, "1"}, {254, "255"}, {255, "0"}, {511, "0"}}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(grid.cell_text(index), text);
  }
  EXPECT_EQ(grid.cell_text(299), "44");  // channel 300 carries 300 mod 256
  EXPECT_EQ(grid.tooltip_text(254),
            "Channel 255\nLevel 255 = 100% = 0xFF\nSource: 192.168.1.10 \"Desk A\" (sACN, priority 100)\n"
            "Winning priority 100 (universe priority)");

  EXPECT_EQ(window->sources_model()->rowCount(), 1);
  EXPECT_EQ(row_texts(*window->sources_model(), 0),
            QStringList({"192.168.1.10", "Desk A", "a1112233", "sACN", "100", "-", "44.0", "0", "0", "live",
                         "10 s ago", "0.5 s ago"}));

  // Sorted by universe number; the announced universe has never been seen.
  const UniverseListModel& list = *window->universes_model();
  EXPECT_EQ(column_texts(list, static_cast<int>(UniverseColumn::Universe)),
            QStringList({"1", "2", "7", "35", "60"}));
  EXPECT_EQ(row_texts(list, 3), QStringList({"Art-Net", "35", "Net 1 \u00B7 2 \u00B7 3", "2", "60.0", "0.5 s ago"}));
  EXPECT_EQ(row_texts(list, 4), QStringList({"sACN", "60", "-", "0", "0.0", "announced"}));
  EXPECT_EQ(window->table_universes->selectionModel()->selectedRows().value(0).row(), 0)
      << "its own row is chosen";
}

TEST_F(Viewer, TwoSacnSourcesAtDifferentPrioritiesShowTheWinner) {
  const auto window = open(2);
  EXPECT_EQ(window->lbl_universe->text(), "sACN Universe 2 - 2 live sources, 44.0 packets/s each");
  EXPECT_EQ(column_texts(*window->sources_model(), static_cast<int>(SourceColumn::Name)),
            QStringList({"Main", "Backup"}));
  EXPECT_EQ(column_texts(*window->sources_model(), static_cast<int>(SourceColumn::Priority)),
            QStringList({"120", "100 per-address"}));
  EXPECT_EQ(column_texts(*window->sources_model(), static_cast<int>(SourceColumn::Cid)),
            QStringList({"b1112233", "b2112233"}));
  EXPECT_EQ(window->cv_levels->cell_text(100), "200");
  EXPECT_EQ(window->cv_levels->tooltip_text(100),
            "Channel 101\nLevel 200 = 78% = 0xC8\nSource: 10.0.0.1 \"Main\" (sACN, priority 120)\n"
            "Winning priority 120 (universe priority)\nMerge winner: highest priority\nLive sources:\n"
            "  10.0.0.1 \"Main\": 200 at priority 120\n  10.0.0.2 \"Backup\": 50 at per-address 100");
}

// The table shows four bytes of a CID; its hover and Copy give all sixteen.
TEST_F(Viewer, TheWholeCidIsInTheHoverAndInCopy) {
  const auto window = open(2);
  const QAbstractItemModel& sources = *window->sources_model();
  const int cid = static_cast<int>(SourceColumn::Cid);
  EXPECT_EQ(sources.index(0, cid).data().toString(), "b1112233");
  EXPECT_EQ(sources.index(0, cid).data(Qt::ToolTipRole).toString(), "CID b1112233-0405-0607-0809-0a0b0c0d0e0f");
  window->table_sources->selectRow(1);
  window->table_sources->setFocus();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(window->table_sources, &copy);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "10.0.0.2\tBackup\tb2112233-0405-0607-0809-0a0b0c0d0e0f\tsACN\t100 per-address\t-\t44.0\t0\t0\tlive\t"
            "10 s ago\t0.5 s ago\n");
}

TEST_F(Viewer, ArtNetHtpNamesTheSenderOfEachSlot) {
  const auto window = open(35);
  EXPECT_EQ(column_texts(*window->sources_model(), static_cast<int>(SourceColumn::Ip)),
            QStringList({"2.0.0.5", "2.0.0.6"}));
  EXPECT_EQ(column_texts(*window->sources_model(), static_cast<int>(SourceColumn::Priority)),
            QStringList({"-", "-"}));
  EXPECT_EQ(
      window->cv_levels->tooltip_text(0),
      "Channel 1\nLevel 255 = 100% = 0xFF\nSource: 2.0.0.5 (Art-Net)\nMerge winner: highest level (HTP)\n"
      "Live sources:\n  2.0.0.5: 255\n  2.0.0.6: 0");
  EXPECT_EQ(
      window->cv_levels->tooltip_text(1),
      "Channel 2\nLevel 128 = 50% = 0x80\nSource: 2.0.0.6 (Art-Net)\nMerge winner: highest level (HTP)\n"
      "Live sources:\n  2.0.0.5: 0\n  2.0.0.6: 128");
}

// Each live source has a colour, beside its address in the table and under every level it
// wins; the line above the grid counts what each wins.
TEST_F(Viewer, EachCellIsMarkedInItsWinnersColourAndTheLineSaysWhoControlsTheUniverse) {
  const auto window = open(35);
  LevelGridCanvas& grid = *window->cv_levels;
  EXPECT_EQ(window->lbl_control->text(), "2 sources: 2.0.0.5 511 channels, 2.0.0.6 1 (HTP)");
  const QAbstractItemModel& sources = *window->sources_model();
  const auto swatch = [&](int row) {
    return sources.index(row, static_cast<int>(SourceColumn::Ip)).data(Qt::DecorationRole).value<QColor>();
  };
  EXPECT_EQ(swatch(0), source_marker_colour(0));
  EXPECT_EQ(swatch(1), source_marker_colour(1));
  EXPECT_NE(swatch(0), swatch(1));

  const auto painted_mark = [&](int index) {
    const Rect mark = level_owner_mark(index);
    return grid.grab().toImage().pixelColor(mark.x + mark.width / 2, mark.y + 1);
  };
  EXPECT_EQ(grid.winner(0), 0u);
  EXPECT_EQ(grid.winner(1), 1u);
  EXPECT_EQ(painted_mark(0), swatch(0));
  EXPECT_EQ(painted_mark(1), swatch(1));
  EXPECT_EQ(painted_mark(300), swatch(0));

  // Levels that stay as they are while another source takes the channel over.
  source_.details[35].owners[2] = {1, SlotReason::Htp};
  window->refresh();
  EXPECT_EQ(grid.winner(2), 1u);
  EXPECT_EQ(grid.mark_colour(2), swatch(1));
  EXPECT_EQ(painted_mark(2), swatch(1));
  EXPECT_EQ(window->lbl_control->text(), "2 sources: 2.0.0.5 510 channels, 2.0.0.6 2 (HTP)");

  // Driven by nobody: no mark, the shade reaches the bottom of the cell; a lost source
  // has no colour in the table. Its levels, held in the cache, are drawn as held: under a
  // veil that dims the shade, with when the data stopped.
  window->select_universe(7);
  EXPECT_EQ(grid.winner(0), std::nullopt);
  const Rgb shade = level_shade(9, theme_rgb(BG_CANVAS), theme_rgb(COLOR_AI_ON));
  EXPECT_TRUE(grid.held().startsWith("Held since ")) << grid.held().toStdString();
  EXPECT_LT(painted_mark(0).lightness(), QColor(shade.r, shade.g, shade.b).lightness());
  EXPECT_FALSE(swatch(0).isValid());
  EXPECT_EQ(window->lbl_control->text(), "no live source (last: Gone, lost 20 s ago)");

  // In a replay the time is the one the capture recorded, as the replay's clock gives it.
  source_.replay_time = 1'797'390'957'000'000'000;  // 2026-12-16 03:15:57 UTC
  window->refresh();
  const double ago = source_.clock - *levels_held_since(source_.details[7]);
  EXPECT_EQ(grid.held(), held_since_text(ago, source_.replay_time));
  EXPECT_TRUE(grid.held().endsWith(" UTC (no live source)")) << grid.held().toStdString();
}

TEST(HeldSince, SaysTheWallClockTimeOrInAReplayTheCapturesOwn) {
  const std::int64_t capture_now = 1'797'390'957'400'000'000;  // 2026-12-16 03:15:57.4 UTC
  EXPECT_EQ(held_since_text(20.0, capture_now), "Held since 03:15:37 UTC (no live source)");
  EXPECT_EQ(held_since_text(0.5, capture_now), "Held since 03:15:56 UTC (no live source)");
  EXPECT_EQ(held_since_text(-3.0, capture_now), "Held since 03:15:57 UTC (no live source)") << "never ahead";
  const QString live = held_since_text(0.0);  // this machine's time of day
  EXPECT_TRUE(QRegularExpression("^Held since \\d\\d:\\d\\d:\\d\\d \\(no live source\\)$").match(live).hasMatch())
      << live.toStdString();
}

// A universe whose group the run could not join says so under the control line, rather
// than look like a universe nobody sends; the whole reason shows, at the narrowest window
// too, wrapped at a word rather than cut at the edge.
TEST_F(Viewer, AUniverseOutsideTheJoinedGroupsSaysWhyNothingArrives) {
  source_.memberships[40000] = {GroupJoin::Failed, "no network interface carries multicast"};
  const auto window = open(40000);
  EXPECT_EQ(window->lbl_universe->text(), "Universe 40000 - not received");
  EXPECT_EQ(window->lbl_control->text(), "no live source");
  QLabel& reception = *window->lbl_reception;
  EXPECT_EQ(reception.text(),
            "Could not join universe 40000's multicast group 239.255.156.64 (no network interface carries "
            "multicast): only sACN sent to this machine's address arrives.");
  for (const int width : {window->width(), window->minimumSizeHint().width()}) {
    SCOPED_TRACE(width);
    window->resize(width, window->height());
    testing::process_events();
    ASSERT_TRUE(reception.isVisible());
    EXPECT_LE(reception.geometry().right(), window->contentsRect().right()) << "inside the window";
    EXPECT_GE(reception.height(), reception.heightForWidth(reception.width())) << "every line of it shows";
    EXPECT_GE(reception.width(), reception.fontMetrics().horizontalAdvance("arrives.")) << "a word fits";
  }
  source_.memberships[40000] = {GroupJoin::Joined, ""};
  window->refresh();
  EXPECT_EQ(reception.text(), "");
  EXPECT_FALSE(reception.isVisible());
}

TEST_F(Viewer, ALostSourceKeepsItsLastLevelsAndLeavesTheActiveList) {
  const auto window = open(7);
  EXPECT_EQ(window->lbl_universe->text(), "sACN Universe 7 - 0 live sources");
  EXPECT_EQ(row_texts(*window->sources_model(), 0).mid(9), QStringList({"lost", "10 s ago", "20 s ago"}));
  EXPECT_EQ(window->cv_levels->cell_text(2), "7");
  EXPECT_EQ(window->cv_levels->cell_text(3), "") << "the frame carried three channels";
  EXPECT_EQ(window->cv_levels->tooltip_text(0), "Channel 1\nLevel 9 = 4% = 0x09\nNo live source drives it");
  EXPECT_EQ(window->cv_levels->tooltip_text(3), "Channel 4\nNot in the received frame");

  window->check_active->setChecked(true);
  EXPECT_EQ(column_texts(*window->universes_model(), static_cast<int>(UniverseColumn::Universe)),
            QStringList({"1", "2", "35"}));
  EXPECT_TRUE(window->table_universes->selectionModel()->selectedRows().isEmpty())
      << "universe 7 is not listed";
  window->check_active->setChecked(false);
  EXPECT_EQ(window->universes_model()->rowCount(), 5);
}

TEST_F(Viewer, TheFormatSwitchRewritesEveryCellAndTheShadeFollowsTheLevel) {
  const auto window = open(1);
  LevelGridCanvas& grid = *window->cv_levels;
  const struct {
    const char* name;
    const char* channel_128;
    const char* channel_255;
  } formats[] = {{"0-255", "128", "255"}, {"%", "50%", "100%"}, {"Hex", "80", "FF"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(formats[i].name);
    window->combo_format->setCurrentIndex(i);
    EXPECT_EQ(window->combo_format->currentText(), formats[i].name);
    EXPECT_EQ(grid.cell_text(127), formats[i].channel_128);
    EXPECT_EQ(grid.cell_text(254), formats[i].channel_255);
  }
  // What is painted: the shade of the level at a cell's corner, below its number strip and
  // above its winner's mark.
  const QImage image = grid.grab().toImage();
  for (const int index : {0, 127, 254, 255}) {
    SCOPED_TRACE(index);
    const Rect text = level_text_area(index);
    const Rgb shade = level_shade(*grid.level(index), theme_rgb(BG_CANVAS), theme_rgb(COLOR_AI_ON));
    EXPECT_EQ(image.pixelColor(text.x + 1, text.bottom() - 1), QColor(shade.r, shade.g, shade.b));
  }
}

TEST_F(Viewer, CopyPutsChannelTabLevelLinesOnTheClipboard) {
  const auto window = open(7);
  window->btn_copy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "1\t9\n2\t8\n3\t7\n");
  const auto full = open(1);
  full->btn_copy->click();
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 512);
  EXPECT_EQ(lines.value(299), "300\t44");
  const auto nothing = open(99);  // never received
  nothing->btn_copy->click();
  EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 512) << "the clipboard keeps what it had";
  EXPECT_THAT(log_, ::testing::Contains("Viewer: nothing to copy, universe 99 has not been received"));
}

TEST_F(Viewer, ChoosingARowOrSortingShowsThatUniverse) {
  const auto window = open(1);
  window->table_universes->sortByColumn(static_cast<int>(UniverseColumn::Rate), Qt::DescendingOrder);
  EXPECT_EQ(column_texts(*window->universes_model(), static_cast<int>(UniverseColumn::Universe)),
            QStringList({"2", "35", "1", "7", "60"}));
  const QModelIndex row = window->universes_model()->index(1, 0);
  testing::press(window->table_universes->viewport(), window->table_universes->visualRect(row).center());
  EXPECT_EQ(window->universe(), 35);
  EXPECT_EQ(window->windowTitle(), "Lumivane - Universe 35");
  EXPECT_EQ(window->sources_model()->rowCount(), 2);
  EXPECT_EQ(window->cv_levels->cell_text(0), "255");
}

// Sorting reorders the rows under the viewer's choice; the universe shown must not follow a
// row number. 300 universes whose rates change at every refresh, so that each refresh
// reorders a list sorted by rate, while headings are clicked and rows pressed between
// refreshes, with the keyboard's focus on the list.
TEST_F(Viewer, SortingAndRefreshesNeverChangeTheUniverseShown) {
  source_.summaries.clear();
  for (int u = 0; u < 300; ++u) {
    UniverseSummary row;
    row.universe = static_cast<UniverseId>(u);
    row.protocol = Protocol::sACN;
    row.live_sources = static_cast<std::size_t>(u % 3);
    row.last_seen = 99.0 - u % 17;
    source_.summaries.push_back(row);
  }
  const auto churn = [&](int round) {
    for (UniverseSummary& row : source_.summaries) row.packets_per_second = (row.universe * 7919 + round * 104729) % 997;
  };
  churn(0);
  const auto window = open(2);
  QTableView& table = *window->table_universes;
  table.setFocus();
  QHeaderView& header = *table.horizontalHeader();
  const int columns[] = {static_cast<int>(UniverseColumn::Universe), static_cast<int>(UniverseColumn::Rate),
                         static_cast<int>(UniverseColumn::Sources), static_cast<int>(UniverseColumn::LastSeen)};
  UniverseId expected = 2;
  for (int round = 1; round <= 80; ++round) {
    SCOPED_TRACE(round);
    const int column = columns[round % 4];
    const QPoint heading(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
    testing::press(header.viewport(), heading);
    EXPECT_EQ(window->universe(), expected);
    churn(round);
    window->refresh();
    EXPECT_EQ(window->universe(), expected);
    const auto current = window->universes_model()->universe_at(table.currentIndex().row());
    EXPECT_EQ(current, expected) << "the list's current row is the universe shown";
    if (round % 10 == 0) {
      // A press on a row, a refresh that reorders the rows, then the release over the same
      // spot: the press chose; what lies under the release after the reorder does not.
      const QPoint spot = table.visualRect(window->universes_model()->index(3, 0)).center();
      expected = *window->universes_model()->universe_at(3);
      testing::send_mouse(table.viewport(), QEvent::MouseButtonPress, spot, Qt::LeftButton);
      EXPECT_EQ(window->universe(), expected);
      churn(round * 31);
      window->refresh();
      testing::send_mouse(table.viewport(), QEvent::MouseButtonRelease, spot, Qt::LeftButton);
      EXPECT_EQ(window->universe(), expected);
    }
    testing::process_events();
  }
}

// The list's current row is lost when sorting rebuilds the model; an item view then makes
// its first row current as soon as it gains the focus other than by the mouse (its
// window activated, Tab). Stopped, no refresh chose the row again, and the first row after
// a descending sort by number is the highest universe: 2 became 256.
TEST_F(Viewer, AHeadingClickThenTheListGainingTheFocusKeepsTheUniverse) {
  UniverseSummary high;
  high.universe = 256;
  high.last_seen = 99;
  source_.summaries.push_back(high);
  const auto window = open(2);
  window->show_running(false);
  QTableView& table = *window->table_universes;
  QHeaderView& header = *table.horizontalHeader();
  const int column = static_cast<int>(UniverseColumn::Universe);
  const QPoint heading(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
  for (const auto reason : {Qt::ActiveWindowFocusReason, Qt::TabFocusReason, Qt::OtherFocusReason}) {
    SCOPED_TRACE(reason);
    testing::press(header.viewport(), heading);
    QFocusEvent focus_in(QEvent::FocusIn, reason);
    QApplication::sendEvent(&table, &focus_in);
    EXPECT_EQ(window->universe(), 2);
    EXPECT_EQ(window->universes_model()->universe_at(table.currentIndex().row()), UniverseId{2});
  }
  // A universe the list does not show (Active only hides it): gaining the focus chooses none.
  window->select_universe(7);
  window->check_active->setChecked(true);
  QFocusEvent focus_in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&table, &focus_in);
  EXPECT_EQ(window->universe(), 7);
}

// The nodes whose output ports are patched to the viewed universe, and what stands in the
// way: a patch where no source sends (the node on 0:3:12 while the console sends 0:0:1).
TEST_F(Viewer, NodesPatchedToTheUniverseAndAPatchWithoutData) {
  source_.patched[1] = {{"10.0.0.20", "Rack \u202Eevil", 2, true, false}, {"10.0.0.21", "Truss", 1, false, false}};
  source_.patched[60] = {{"10.0.0.22", "Dimmers", 4, false, false}};
  const auto window = open(1);
  EXPECT_EQ(window->lbl_nodes->text(),
            "10.0.0.20  Rack [U+202E]evil \u00B7 Port 2\n10.0.0.21  Truss \u00B7 Port 1 \u2014 the node outputs no data");
  window->select_universe(60);  // announced, never received
  EXPECT_EQ(window->lbl_nodes->text(), "10.0.0.22  Dimmers \u00B7 Port 4 \u2014 no data on this universe");
  window->select_universe(7);  // its source is lost: nothing sends it now
  EXPECT_EQ(window->lbl_nodes->text(), "No node that answered a poll outputs this universe.");
  source_.patched[7] = {{"10.0.0.23", "Spare", 3, true, true}};
  window->refresh();
  EXPECT_EQ(window->lbl_nodes->text(), "10.0.0.23  Spare \u00B7 Port 3 \u2014 gone");
}

TEST_F(Viewer, TheUniverseListOpensWithEveryColumnReadable) {
  const auto window = open(1);
  const QTableView& table = *window->table_universes;
  const QHeaderView& header = *table.horizontalHeader();
  for (int column = 0; column < header.count(); ++column) {
    SCOPED_TRACE(window->universes_model()
                     ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                     .toString()
                     .toStdString());
    EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << "its heading is whole";
    int widest_text = 0;
    for (const QString& text : column_texts(*window->universes_model(), column))
      widest_text = std::max(widest_text, table.fontMetrics().horizontalAdvance(text));
    EXPECT_GE(header.sectionSize(column), widest_text + 6) << "its texts are whole, with their margins";
    EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column), table.viewport()->width())
        << "it is in view without scrolling";
  }
  EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
}

TEST_F(Viewer, TheKeyboardReachesEveryControlWalksTheListAndSwitchesTheFormat) {
  const auto window = open(1);
  window->activateWindow();
  window->combo_format->setFocus();
  ASSERT_TRUE(pump_until([&] { return window->combo_format->hasFocus(); }));
  const auto key = [](QWidget* to, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
    testing::process_events();
  };
  // Top to bottom: the sources under the grid, then the list below them.
  const QWidget* tab_order[] = {window->btn_copy, window->cv_levels, window->table_sources, window->check_active,
                                window->table_universes, window->combo_format};
  for (const QWidget* next : tab_order) {
    key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }

  // The grid's cursor: what it reaches is what a screen reader is told.
  LevelGridCanvas& grid = *window->cv_levels;
  grid.setFocus(Qt::TabFocusReason);
  EXPECT_EQ(grid.cursor(), 0);
  key(&grid, Qt::Key_Right);
  key(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.cursor(), 33);
  EXPECT_EQ(grid.accessibleName(), "Levels of the shown universe");
  EXPECT_EQ(grid.accessibleDescription(),
            "Channel 34. Level 34 = 13% = 0x22. Source: 192.168.1.10 \"Desk A\" (sACN, priority 100). "
            "Winning priority 100 (universe priority)");
  // The keyboard has no hover: the cell reached shows it, under the cell, until the focus leaves.
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), grid.tooltip_text(33));
  key(&grid, Qt::Key_End);
  EXPECT_EQ(grid.cursor(), 63);
  key(&grid, Qt::Key_Up);
  key(&grid, Qt::Key_Up);
  EXPECT_EQ(grid.cursor(), 31) << "stops at the top row";
  for (const QWidget* control : tab_order) {
    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
  }

  window->combo_format->setFocus();
  EXPECT_FALSE(QToolTip::isVisible());
  key(window->combo_format, Qt::Key_Down);
  EXPECT_EQ(window->combo_format->currentText(), "%");
  EXPECT_EQ(window->cv_levels->cell_text(254), "100%");

  window->btn_copy->setFocus();
  key(window->btn_copy, Qt::Key_Space);
  EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 512);

  // The list, sorted by universe: 1, 2, 7, 35, 60. Each arrow shows the universe it reaches.
  window->table_universes->setFocus();
  for (const UniverseId expected : {2, 7, 35}) {
    key(window->table_universes, Qt::Key_Down);
    EXPECT_EQ(window->universe(), expected);
  }
  EXPECT_EQ(window->sources_model()->rowCount(), 2);
  EXPECT_EQ(window->cv_levels->cell_text(0), "100%") << "universe 35 in the chosen format";
  key(window->table_universes, Qt::Key_Up);
  EXPECT_EQ(window->universe(), 7);
  EXPECT_EQ(window->windowTitle(), "Lumivane - Universe 7");
}

TEST_F(Viewer, RefreshesWhileRunningAndKeepsTheLastViewWhenStopped) {
  const auto window = open(35);
  EXPECT_FALSE(window->refreshing()) << "opened while the monitor is stopped";
  window->show_running(true);
  EXPECT_TRUE(window->refreshing());
  source_.details[35].frame = DmxFrame(std::vector<std::uint8_t>{17});
  source_.drops[static_cast<std::size_t>(DropReason::OutOfSequence)] = 4;
  source_.polls = 3;
  ASSERT_TRUE(pump_until([&] { return window->cv_levels->cell_text(0) == "17"; }));
  EXPECT_EQ(window->lbl_drops[static_cast<std::size_t>(DropReason::OutOfSequence)]->text(), "4");
  EXPECT_EQ(window->lbl_polls->text(), "3");

  window->show_running(false);
  EXPECT_FALSE(window->refreshing());
  const int calls = source_.detail_calls;
  source_.details[35].frame = DmxFrame(std::vector<std::uint8_t>{99});
  testing::pump_for(std::chrono::milliseconds(3 * ViewerWindow::REFRESH_INTERVAL));
  EXPECT_EQ(source_.detail_calls, calls);
  EXPECT_EQ(window->cv_levels->cell_text(0), "17") << "the last view stays";
}

TEST_F(Viewer, AFailingSourceIsLoggedOnceAndShowsNoDialog) {
  const auto window = open(1);
  source_.failure = "monitor gone";
  window->refresh();
  window->refresh();
  EXPECT_THAT(log_, ElementsAre("Viewer: refresh failed: monitor gone"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(window->cv_levels->cell_text(0), "1") << "the last view stays";
  source_.failure.clear();
  window->refresh();
  source_.failure = "monitor gone";
  window->refresh();
  EXPECT_EQ(log_.size(), 2u) << "a failure after a good refresh is news again";
}

}  // namespace
}  // namespace lumivane
