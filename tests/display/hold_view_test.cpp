// SPDX-License-Identifier: Apache-2.0
#include "display/hold_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

TEST(HoldView, WritesUniversesAsRanges) {
  const struct {
    std::vector<UniverseId> universes;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{7}, "7"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 111, 112, 113, 114}, "1-10, 111-114"},
      {{1, 3, 5}, "1, 3, 5"},
      {{4, 5, 9, 63998, 63999}, "4-5, 9, 63998-63999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(universe_ranges_text(c.universes), c.text);
  }
}

TEST(HoldView, FindsAHeldUniverseAndSaysHowItStands) {
  const HoldMarks marks{{{2, HoldComparison::Same}, {5, HoldComparison::Differs}, {9, HoldComparison::NoOtherSource}},
                        120};
  EXPECT_EQ(marks.of(5), (HoldMark{5, HoldComparison::Differs}));
  EXPECT_EQ(marks.of(4), std::nullopt);
  EXPECT_EQ(marks.of(10), std::nullopt);
  EXPECT_EQ(hold_line_text(*marks.of(5), marks.priority), "Held at priority 120: the other sources differ from the snapshot");
  EXPECT_EQ(hold_line_text(*marks.of(2), marks.priority), "Held at priority 120: the other sources match the snapshot");
  EXPECT_EQ(hold_line_text(*marks.of(9), marks.priority), "Held at priority 120: no other source sends this universe");
  EXPECT_EQ(hold_comparison_word(HoldComparison::Differs), "differs");
}

TEST(HoldView, CountsWhatChangesOnRelease) {
  using C = HoldComparison;
  const struct {
    std::vector<HoldMark> universes;
    std::string text;
  } cases[] = {
      {{{1, C::Same}}, "Holding 1 universe at priority 120: the other sources match the snapshot"},
      {{{1, C::Same}, {2, C::Differs}}, "Holding 2 universes at priority 120: 1 differs"},
      {{{1, C::Differs}, {2, C::Differs}, {3, C::NoOtherSource}},
       "Holding 3 universes at priority 120: 2 differ, 1 has no other source"},
      {{{1, C::NoOtherSource}, {2, C::NoOtherSource}}, "Holding 2 universes at priority 120: 2 have no other source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hold_status_text({c.universes, 120}), c.text);
  }
}

TEST(SnapshotReport, NamesTheUniversesTakenAndThoseWithoutLevels) {
  LevelSnapshot snapshot;
  snapshot.universes = {{1, DmxFrame(std::vector<std::uint8_t>{10, 20})}, {3, DmxFrame(std::vector<std::uint8_t>{255})}};
  snapshot.without_levels = {2, 4};
  EXPECT_EQ(snapshot_report_text(snapshot), "Snapshot of 2 universes: 1, 3; no levels on 2, 4");
  snapshot.without_levels.clear();
  snapshot.universes.erase(snapshot.universes.begin());
  EXPECT_EQ(snapshot_report_text(snapshot), "Snapshot of 1 universe: 3");
  EXPECT_EQ(snapshot_report_text(LevelSnapshot{{}, {7, 8, 9}}), "Nothing to hold: no levels received on 7-9");
}

}  // namespace
}  // namespace lumivane
