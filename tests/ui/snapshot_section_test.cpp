// SPDX-License-Identifier: Apache-2.0
// Section 7 and the hold's marks in the universe viewer.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app_fixture.h"
#include "fake_viewer_source.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/snapshot_section.h"
#include "ui/panels/spin_field.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/viewer/viewer_window.h"

namespace lumivane {
namespace {

using testing::pump_until;

class SnapshotControls : public testing::AppFixture {
 protected:
  SnapshotSection& section_ = *panels_.snapshot;

  void choose_range(const QString& text) {
    section_.combo_scope->setCurrentIndex(1);
    section_.entry_range->setText(text);
  }
  QString status() const { return section_.lbl_status->whole_text(); }
  bool holding() const { return engine_.hold_board().holding(); }
};

TEST_F(SnapshotControls, InputThatNamesNoUniverseIsRefusedWithAMessageAndNothingIsHeld) {
  start();
  const struct {
    QString range;
    QString message;
  } cases[] = {
      {"0-4", "Snapshot: 0 is not an sACN universe (1-63999)"},
      {"63990-64000", "Snapshot: 64000 is not an sACN universe (1-63999)"},
      {"7, x", "Snapshot: \"x\" is not a universe or a range such as 1-10"},
      {"", "Snapshot: No universe given: type one or a range, such as 1-10, 111-114"},
      {"20-25", "Snapshot: Nothing to hold: no levels received on 20-25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range.toStdString());
    choose_range(c.range);
    section_.btn_snapshot->click();
    EXPECT_EQ(status(), c.message);
    EXPECT_TRUE(logged(c.message));
    EXPECT_FALSE(section_.snapshot().has_value());
  }
  section_.btn_hold->click();
  EXPECT_EQ(status(), "Hold: take a snapshot first");
  EXPECT_FALSE(holding());
}

TEST_F(SnapshotControls, APriorityOutside1To200IsRefusedAndNothingIsHeld) {
  start();
  engine_.state().store_frame(3, DmxFrame(std::vector<std::uint8_t>{10, 20, 30}));
  choose_range("3");
  section_.btn_snapshot->click();
  ASSERT_EQ(status(), "Snapshot of 1 universe: 3");
  for (const QString typed : {"0", "201", "-4"}) {
    SCOPED_TRACE(typed.toStdString());
    testing::type_into(section_.spin_priority, typed);
    section_.btn_hold->click();
    EXPECT_EQ(status(), "Hold: Priority " + typed + " is outside 1-200, the priorities E1.31 allows");
    EXPECT_FALSE(holding());
  }
}

TEST_F(SnapshotControls, TheShownUniverseMustBeAnSacnUniverseAndAHoldNeedsARun) {
  engine_.state().store_frame(1, DmxFrame(std::vector<std::uint8_t>{255}));
  section_.btn_snapshot->click();  // Net 1, Sub-Net 0, Universe 0: universe 0
  EXPECT_EQ(status(), "Snapshot: The shown universe 0 cannot be held: sACN universes run from 1 to 63999");
  panels_.on_uni_click(1);
  section_.btn_snapshot->click();
  EXPECT_EQ(status(), "Snapshot of 1 universe: 1");
  section_.btn_hold->click();
  EXPECT_EQ(status(), "Hold: press START first: a hold lasts while the monitor runs");
  EXPECT_FALSE(holding());
}

TEST_F(SnapshotControls, HoldsUntilReleasedAndSTOPEndsAHold) {
  SKIP_UNLESS_ISOLATED();  // the hold sends sACN multicast out of loopback
  engine_.state().store_frame(5, DmxFrame(std::vector<std::uint8_t>{1, 2, 3}));
  engine_.state().store_frame(6, DmxFrame(std::vector<std::uint8_t>{4, 5, 6}));
  start();
  choose_range("5-6");
  section_.btn_snapshot->click();
  testing::type_into(section_.spin_priority, "150");
  section_.btn_hold->click();
  ASSERT_TRUE(holding());
  ASSERT_TRUE(pump_until([&] { return section_.btn_hold->text() == "Release"; }));
  EXPECT_FALSE(section_.btn_snapshot->isEnabled()) << "a snapshot now would take the hold's own levels";
  EXPECT_TRUE(pump_until([&] { return status().startsWith("Holding 2 universes at priority 150: "); }));
  EXPECT_TRUE(logged("Hold: Snapshot of 2 universes: 5-6 at priority 150"));

  section_.btn_hold->click();  // release
  EXPECT_TRUE(pump_until([&] { return !holding() && section_.btn_hold->text() == "Hold"; }));
  EXPECT_EQ(status(), "Snapshot of 2 universes: 5-6 (released)");
  EXPECT_TRUE(section_.btn_snapshot->isEnabled());

  section_.btn_hold->click();  // the same snapshot again
  ASSERT_TRUE(holding());
  stop();
  EXPECT_TRUE(pump_until([&] { return !holding() && section_.btn_hold->text() == "Hold"; }));
}

struct HoldingSource : testing::FakeViewerSource {
  HoldMarks marks;
  HoldMarks hold_marks() const override { return marks; }
};

UniverseSummary summary(UniverseId universe) {
  UniverseSummary row;
  row.universe = universe;
  row.protocol = Protocol::sACN;
  row.live_sources = 1;
  row.last_seen = 99.0;
  return row;
}

TEST(ViewerHold, TheListAndTheViewedUniverseShowWhatReleasingChanges) {
  HoldingSource source;
  source.summaries = {summary(1), summary(2), summary(3)};
  source.marks = {{{1, HoldComparison::Same}, {2, HoldComparison::Differs}}, 120};
  ViewerWindow window(source, [](const std::string&) {}, 2);
  window.show();
  window.refresh();

  EXPECT_EQ(window.lbl_hold->text(), "Held at priority 120: the other sources differ from the snapshot");
  const UniverseListModel& list = *window.universes_model();
  const int column = static_cast<int>(UniverseColumn::Universe);
  const auto cell = [&](UniverseId universe, int role) {
    return list.index(*list.row_of(universe), column).data(role);
  };
  EXPECT_EQ(cell(1, Qt::DisplayRole).toString(), QString::fromUtf8("1 \u00B7 same"));
  EXPECT_EQ(cell(2, Qt::DisplayRole).toString(), QString::fromUtf8("2 \u00B7 differs"));
  EXPECT_EQ(cell(3, Qt::DisplayRole).toString(), "3") << "not held";
  EXPECT_EQ(cell(1, Qt::ToolTipRole).toString(), "Held at priority 120: the other sources match the snapshot");
  EXPECT_TRUE(cell(2, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(cell(3, Qt::BackgroundRole).isValid());
  const int height = window.lbl_hold->height();

  source.marks = {};  // released
  window.refresh();
  EXPECT_EQ(window.lbl_hold->text(), "");
  EXPECT_EQ(window.lbl_hold->height(), height) << "the window does not move when a hold ends";
  EXPECT_EQ(cell(2, Qt::DisplayRole).toString(), "2");
}

}  // namespace
}  // namespace lumivane
