// SPDX-License-Identifier: Apache-2.0
// The viewer on the smallest screen it is laid out for, 1280x1024: this program's offscreen
// screen has that size, so the window opens at the size it would open at there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "app_fixture.h"
#include "fake_viewer_source.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/viewer_window.h"

// Before the application object is made (by the test environment, in main).
[[maybe_unused]] static const bool screen_chosen =
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREEN_1280_CONFIG);

namespace lumivane {
namespace {

using testing::FakeViewerSource;

constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a << 24 | b << 16 | c << 8 | d);
}
constexpr double NOW = 5000;

SourceView desk(std::uint32_t address, const char* name, std::uint8_t cid0) {
  SourceView s;
  s.protocol = Protocol::sACN;
  s.ip = address;
  s.name = name;
  s.cid = {cid0, 0x3e, 0x71, 0x09, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  s.packets_per_second = 44;
  s.first_seen = NOW - 754;  // "12 min 34 s ago"
  s.last_seen = NOW - 0.2;
  return s;
}

// Three desks on one universe as a show has them: the main desk with per-address
// priorities, a backup that has said goodbye, and a wing.
UniverseDetail three_desks() {
  UniverseDetail d;
  d.universe = 1;
  d.frame = DmxFrame(std::vector<std::uint8_t>(512, 100));
  d.sources = {desk(ip(192, 168, 10, 21), "Main Console Stage Left", 0xa1),
               desk(ip(192, 168, 10, 22), "Backup Console Front of House", 0xb2),
               desk(ip(192, 168, 10, 123), "Effects Wing (FX)", 0xc3)};
  d.sources[0].per_address_priority = true;
  d.sources[1].status = SourceStatus::Terminated;
  d.sources[1].packets_per_second = 0;
  d.sources[1].last_seen = NOW - 3599;  // "59 min 59 s ago"
  d.owners.fill({0, SlotReason::Priority, 100});
  return d;
}

// The rectangle and elision the table's own delegate paints a cell with.
class CellLook : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::initStyleOption;
};

// How much wider a cell's text is than the room the table paints it in; 0 or less: whole.
int overflow(const QTableView& table, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(table.viewport());
  option.font = table.font();
  option.fontMetrics = table.fontMetrics();
  option.rect = table.visualRect(index);
  const int icon = table.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &table);
  option.decorationSize = table.iconSize().isValid() ? table.iconSize() : QSize(icon, icon);
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.textElideMode = table.textElideMode();
  CellLook().initStyleOption(&option, index);
  const QRect text = table.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &table);
  // The item painter keeps this margin on both sides of the text.
  const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
  return option.fontMetrics.horizontalAdvance(option.text) - (text.width() - 2 * margin);
}

class ViewerAt1280 : public ::testing::Test {
 protected:
  ViewerAt1280() {
    source_.clock = NOW;
    source_.details[1] = three_desks();
    UniverseSummary row;
    row.universe = 1;
    row.protocol = Protocol::sACN;
    row.live_sources = 2;
    row.last_seen = NOW - 0.2;
    source_.summaries = {row};
  }

  void open() {
    window_ = std::make_unique<ViewerWindow>(source_, nullptr, 1);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    window_->show();
    testing::process_events();
  }

  // Every heading and every cell of the sources table whole, except those `cut_ok` names,
  // and every column in view without scrolling.
  void expect_every_column_readable(const std::function<bool(int row, int column)>& cut_ok = {}) {
    const QTableView& table = *window_->table_sources;
    const QHeaderView& header = *table.horizontalHeader();
    const QAbstractItemModel& model = *window_->sources_model();
    ASSERT_EQ(header.count(), static_cast<int>(SourceColumn::Count));
    for (int column = 0; column < header.count(); ++column) {
      const std::string heading =
          model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
      SCOPED_TRACE(heading);
      EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << "the heading is whole";
      EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column),
                table.viewport()->width())
          << "in view without scrolling";
      for (int row = 0; row < model.rowCount(); ++row) {
        if (cut_ok && cut_ok(row, column)) continue;
        const QModelIndex index = model.index(row, column);
        EXPECT_LE(overflow(table, index), 0)
            << "row " << row << " \"" << index.data().toString().toStdString() << "\" is cut";
      }
    }
    EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
  }

  FakeViewerSource source_;
  std::unique_ptr<ViewerWindow> window_;
};

TEST_F(ViewerAt1280, OpensOnTheScreenWithEveryColumnOfThreeDesksReadable) {
  ASSERT_EQ(QApplication::primaryScreen()->geometry().size(), QSize(1280, 1024))
      << "the screen this test is for";
  open();
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(window_->frameGeometry().width(), screen.width());
  EXPECT_LE(window_->frameGeometry().height(), screen.height());
  EXPECT_TRUE(window_->rect().contains(window_->cv_levels->geometry())) << "the whole grid shows";

  const QAbstractItemModel& model = *window_->sources_model();
  ASSERT_EQ(model.rowCount(), 3);
  const auto cell = [&](int row, SourceColumn column) {
    return model.index(row, static_cast<int>(column)).data().toString();
  };
  EXPECT_EQ(cell(0, SourceColumn::Name), "Main Console Stage Left");
  EXPECT_EQ(cell(0, SourceColumn::Priority), "100 per-address");
  EXPECT_EQ(cell(1, SourceColumn::State), "terminated");
  EXPECT_EQ(cell(1, SourceColumn::LastSeen), "59 min 59 s ago");
  EXPECT_EQ(cell(2, SourceColumn::FirstSeen), "12 min 34 s ago");
  EXPECT_TRUE(model.index(0, static_cast<int>(SourceColumn::Ip)).data(Qt::DecorationRole).isValid())
      << "a live desk's row carries its colour";
  expect_every_column_readable();
}

// Rarer and longer texts widen their column when they show; the name gives up the room.
TEST_F(ViewerAt1280, ALongerTextWidensItsColumnAndEveryColumnStaysReadable) {
  struct Case {
    const char* what;
    std::function<void(SourceView&)> change;
    SourceColumn column;
    const char* text;
  };
  const Case cases[] = {
      {"CID conflict", [](SourceView& s) { s.cid_conflict = true; }, SourceColumn::Cid,
       "c33e7109 CID conflict"},
      {"priority above 200",
       [](SourceView& s) {
         s.priority = 201;
         s.priority_out_of_range = true;
         s.per_address_priority = true;
       },
       SourceColumn::Priority, "201 (out of range) per-address"},
      {"sync packets missing",
       [](SourceView& s) {
         s.sync_address = 63999;
         s.sync_arriving = false;
       },
       SourceColumn::Sync, "63999 (no sync packets)"},
      {"a third Art-Net sender",
       [](SourceView& s) {
         s.protocol = Protocol::ArtNet;
         s.name.clear();
         s.beyond_node_merge = true;
       },
       SourceColumn::State, "live, ignored by nodes"},
      {"this machine's own source", [](SourceView& s) { s.this_machine = true; }, SourceColumn::Name,
       "Effects Wing (FX) (this machine)"},
      {"seen for hours", [](SourceView& s) { s.first_seen = NOW - 36000; }, SourceColumn::FirstSeen,
       "10 h 00 min ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source_.details[1] = three_desks();
    open();
    c.change(source_.details[1].sources[2]);
    window_->refresh();
    testing::process_events();
    EXPECT_EQ(window_->sources_model()->index(2, static_cast<int>(c.column)).data().toString(), c.text);
    expect_every_column_readable();
  }
}

TEST_F(ViewerAt1280, ANameTooLongForAnyWidthIsCutAndWholeInItsHover) {
  const std::string longest(63, 'W');  // E1.31 gives the name 64 bytes, the last a NUL
  source_.details[1].sources[2].name = longest;
  open();
  const QModelIndex name = window_->sources_model()->index(2, static_cast<int>(SourceColumn::Name));
  EXPECT_GT(overflow(*window_->table_sources, name), 0) << "the name is cut";
  EXPECT_EQ(name.data(Qt::ToolTipRole).toString().toStdString(), longest);
  expect_every_column_readable(
      [](int row, int column) { return row == 2 && column == static_cast<int>(SourceColumn::Name); });
}

}  // namespace
}  // namespace lumivane
