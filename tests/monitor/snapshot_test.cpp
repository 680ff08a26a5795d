// SPDX-License-Identifier: Apache-2.0
#include "monitor/snapshot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lumivane {
namespace {

using Levels = std::vector<std::uint8_t>;

constexpr Cid OWN{0x11, 0x11};
constexpr Cid CONSOLE{0x22};
constexpr Cid BACKUP{0x33};

UniverseSummary summary(UniverseId universe, std::size_t live_sources) {
  UniverseSummary row;
  row.universe = universe;
  row.live_sources = live_sources;
  return row;
}

TEST(SnapshotUniverses, NamesTheChosenUniversesOrSaysWhyNot) {
  const std::vector<UniverseSummary> summaries = {summary(3, 1), summary(0, 2),     summary(1, 0),
                                                  summary(64000, 1), summary(2, 3), summary(40000, 1)};
  const struct {
    std::string name;
    SnapshotRequest request;
    std::vector<UniverseId> universes;  // empty: a message is expected
    std::string message;
  } cases[] = {
      {"the shown universe", {SnapshotScope::Viewed, 7, ""}, {7}, ""},
      {"the shown universe 0 is no sACN universe",
       {SnapshotScope::Viewed, 0, ""},
       {},
       "The shown universe 0 cannot be held: sACN universes run from 1 to 63999"},
      {"nor is 64000", {SnapshotScope::Viewed, 64000, ""}, {}, "The shown universe 64000 cannot be held: sACN universes run from 1 to 63999"},
      {"an unreadable Net box", {SnapshotScope::Viewed, std::nullopt, ""}, {}, "The shown universe cannot be read: check the Net box"},
      {"a typed range", {SnapshotScope::Range, 7, "1-3, 111-112"}, {1, 2, 3, 111, 112}, ""},
      {"a range with universe 0", {SnapshotScope::Range, 7, "0-4"}, {}, "0 is not an sACN universe (1-63999)"},
      {"a range above 63999", {SnapshotScope::Range, 7, "63998-64000"}, {}, "64000 is not an sACN universe (1-63999)"},
      {"an empty range", {SnapshotScope::Range, 7, " "}, {}, "No universe given: type one or a range, such as 1-10, 111-114"},
      // Universes 0 and 64000 are live but cannot be sent as sACN; 1 has no live source.
      {"every live universe", {SnapshotScope::EveryLive, 7, ""}, {2, 3, 40000}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SnapshotUniverses result = snapshot_universes(c.request, summaries);
    if (c.universes.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_EQ(std::get<std::string>(result), c.message);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::vector<UniverseId>>(result)) << std::get<std::string>(result);
      EXPECT_EQ(std::get<std::vector<UniverseId>>(result), c.universes);
    }
  }
  const std::vector<UniverseSummary> silent = {summary(5, 0), summary(0, 1)};
  EXPECT_EQ(std::get<std::string>(snapshot_universes({SnapshotScope::EveryLive, 7, ""}, silent)),
            "No universe has a live source to take a snapshot of");
}

TEST(TakeSnapshot, KeepsTheLevelsOfThatInstantAndNamesUniversesWithout) {
  std::map<UniverseId, DmxFrame> monitor = {{1, DmxFrame(Levels{10, 20})}, {3, DmxFrame(Levels{255})}};
  const auto merged = [&](UniverseId universe) -> std::optional<DmxFrame> {
    const auto found = monitor.find(universe);
    if (found == monitor.end()) return std::nullopt;
    return found->second;
  };
  const std::vector<UniverseId> asked = {1, 2, 3, 4};
  const LevelSnapshot snapshot = take_snapshot(asked, merged);
  monitor[1] = DmxFrame(Levels{99, 99});  // later traffic does not reach the snapshot
  ASSERT_EQ(snapshot.universe_ids(), (std::vector<UniverseId>{1, 3}));
  EXPECT_EQ(snapshot.universes[0].levels, DmxFrame(Levels{10, 20}));
  EXPECT_EQ(snapshot.universes[1].levels, DmxFrame(Levels{255}));
  EXPECT_EQ(snapshot.without_levels, (std::vector<UniverseId>{2, 4}));
}

SourceView sacn(const Cid& cid, Levels levels, int priority = 100, SourceStatus status = SourceStatus::Live,
                std::optional<Levels> slot_priorities = std::nullopt) {
  SourceView view;
  view.protocol = Protocol::sACN;
  view.cid = cid;
  view.levels = DmxFrame(levels);
  view.priority = priority;
  view.status = status;
  if (slot_priorities) view.slot_priorities = DmxFrame(*slot_priorities);
  return view;
}

SourceView artnet(Levels levels) {
  SourceView view;
  view.protocol = Protocol::ArtNet;
  view.priority = 0;
  view.levels = DmxFrame(levels);
  return view;
}

TEST(CompareWithSnapshot, TheOtherSourcesMergeAgainstTheHeldLevels) {
  using C = HoldComparison;
  const Levels held = {10, 20, 30};
  const struct {
    std::string name;
    std::vector<SourceView> sources;
    HoldComparison expected;
  } cases[] = {
      {"only the hold itself sends", {sacn(OWN, held, 150)}, C::NoOtherSource},
      {"nobody sends", {}, C::NoOtherSource},
      {"the console sends what was taken", {sacn(OWN, {0, 0, 0}, 150), sacn(CONSOLE, held)}, C::Same},
      {"the console moved one channel", {sacn(OWN, held, 150), sacn(CONSOLE, {10, 21, 30})}, C::Differs},
      {"the hold's own levels never count for the others", {sacn(OWN, {10, 21, 30}, 200), sacn(CONSOLE, held)}, C::Same},
      {"zeros beyond a shorter frame match a snapshot's zeros",
       {sacn(CONSOLE, {10, 20, 30, 0, 0})},
       C::Same},
      {"a longer frame with a level past the snapshot's end differs", {sacn(CONSOLE, {10, 20, 30, 1})}, C::Differs},
      {"the others merge by priority before comparing",
       {sacn(CONSOLE, {10, 20, 30}, 120), sacn(BACKUP, {200, 200, 200}, 100)},
       C::Same},
      {"and by HTP at equal priority", {sacn(CONSOLE, {10, 0, 30}), sacn(BACKUP, {0, 20, 0})}, C::Same},
      {"per-address priority counts slot by slot",
       {sacn(CONSOLE, {10, 99, 30}, 100, SourceStatus::Live, Levels{100, 0, 100}), sacn(BACKUP, {0, 20, 0}, 50)},
       C::Same},
      {"a lost console is no other source", {sacn(CONSOLE, held, 100, SourceStatus::Lost)}, C::NoOtherSource},
      {"a terminated console is no other source",
       {sacn(CONSOLE, {1}, 100, SourceStatus::Terminated)},
       C::NoOtherSource},
      {"preview data counts while nothing else is live", {sacn(CONSOLE, held, 100, SourceStatus::Preview)}, C::Same},
      {"preview data is ignored beside a live source",
       {sacn(CONSOLE, held), sacn(BACKUP, {255, 255, 255}, 200, SourceStatus::Preview)},
       C::Same},
      {"Art-Net senders do not merge with sACN receivers", {artnet(held)}, C::NoOtherSource},
      {"a priority above 200 merges as 200",
       {sacn(CONSOLE, held, 250), sacn(BACKUP, {0, 0, 0}, 200)},
       C::Same},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compare_with_snapshot(DmxFrame(held), c.sources, OWN), c.expected);
  }
}

TEST(HoldPriority, AcceptsOneToTwoHundred) {
  const struct {
    std::optional<std::int64_t> reading;
    std::variant<std::uint8_t, std::string> expected;
  } cases[] = {
      {1, std::uint8_t{1}},
      {100, std::uint8_t{100}},
      {200, std::uint8_t{200}},
      {0, "Priority 0 is outside 1-200, the priorities E1.31 allows"},
      {201, "Priority 201 is outside 1-200, the priorities E1.31 allows"},
      {-5, "Priority -5 is outside 1-200, the priorities E1.31 allows"},
      {std::nullopt, "The hold's priority cannot be read: type a number from 1 to 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading.value_or(-1));
    EXPECT_EQ(hold_priority(c.reading), c.expected);
  }
}

}  // namespace
}  // namespace lumivane
