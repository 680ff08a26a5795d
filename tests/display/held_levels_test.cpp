// SPDX-License-Identifier: Apache-2.0
#include "display/held_levels.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

SourceView source(SourceStatus status, double last_seen) {
  SourceView view;
  view.status = status;
  view.last_seen = last_seen;
  return view;
}

// Held once every source is lost or terminated, since the latest data any of them sent; a
// live or preview source means live levels.
TEST(HeldLevels, HeldOnlyWhenNoSourceIsLiveSinceTheLastData) {
  UniverseDetail detail;
  EXPECT_EQ(levels_held_since(detail), std::nullopt) << "no source ever";
  detail.sources = {source(SourceStatus::Lost, 10.0), source(SourceStatus::Terminated, 12.5)};
  EXPECT_EQ(levels_held_since(detail), 12.5);
  detail.sources.push_back(source(SourceStatus::Preview, 13.0));
  EXPECT_EQ(levels_held_since(detail), std::nullopt);
  detail.sources.back().status = SourceStatus::Live;
  EXPECT_EQ(levels_held_since(detail), std::nullopt);
}

}  // namespace
}  // namespace lumivane
