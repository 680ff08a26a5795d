// SPDX-License-Identifier: Apache-2.0
#include "monitor/sacn_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

// A decoded page; the list is big-endian pairs as on the wire.
struct Page {
  std::vector<std::uint8_t> list;
  std::vector<std::uint8_t> name;
  SacnDiscoveryPage view;
  Page(std::uint8_t cid_last, std::uint8_t page, std::uint8_t last_page,
       const std::vector<UniverseId>& universes, const std::string& source_name = "Desk") {
    for (const UniverseId u : universes) {
      list.push_back(static_cast<std::uint8_t>(u >> 8));
      list.push_back(static_cast<std::uint8_t>(u & 0xFF));
    }
    name.assign(source_name.begin(), source_name.end());
    name.resize(SACN_SOURCE_NAME_SIZE, 0);
    view.cid[15] = cid_last;
    view.source_name = name;
    view.page = page;
    view.last_page = last_page;
    view.universe_list = list;
  }
};

std::vector<UniverseId> universes_of(const std::vector<AnnouncedUniverse>& announced) {
  std::vector<UniverseId> universes;
  for (const auto& entry : announced) universes.push_back(entry.universe);
  return universes;
}

TEST(SacnDiscovery, GathersEveryPageOfEverySource) {
  SacnDiscovery discovery;
  discovery.receive(Page(1, 0, 1, {1, 2, 3}).view, 0x0A000001, 100.0);
  discovery.receive(Page(1, 1, 1, {700}).view, 0x0A000001, 100.1);
  discovery.receive(Page(2, 0, 0, {2, 40}, "Backup").view, 0x0A000002, 100.2);
  const auto announced = discovery.announced(100.5);
  EXPECT_EQ(universes_of(announced), (std::vector<UniverseId>{1, 2, 3, 40, 700}));
  // Each universe names who announces it: universe 2 both desks, in the order they came.
  const UniverseAnnouncer desk{"Desk", 0x0A000001, Cid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  const UniverseAnnouncer backup{"Backup", 0x0A000002, Cid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}};
  EXPECT_EQ(announced[0].by, std::vector{desk});
  EXPECT_EQ(announced[1].by, (std::vector{desk, backup}));
  EXPECT_EQ(announced[3].by, std::vector{backup});
  EXPECT_EQ(announced[4].by, std::vector{desk}) << "from the second page";
  const auto sources = discovery.sources(100.5);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].universes(), (std::vector<UniverseId>{1, 2, 3, 700}));
  EXPECT_EQ(sources[1].name, "Backup");
  EXPECT_EQ(sources[1].ip, 0x0A000002u);

  // A page sent anew replaces what it listed, and only that.
  discovery.receive(Page(1, 0, 1, {1, 2}).view, 0x0A000001, 100.8);
  EXPECT_EQ(discovery.sources(100.8)[0].universes(), (std::vector<UniverseId>{1, 2, 700}));
  // A changed page count starts a new list.
  discovery.receive(Page(1, 0, 0, {9}).view, 0x0A000001, 101.0);
  EXPECT_EQ(discovery.sources(101.0)[0].universes(), (std::vector<UniverseId>{9}));
}

// Pages repeat every 10 s; the two after 100 s (110 and 120) are lost, the one due at 130
// is late: the announcement lasts until 125.
TEST(SacnDiscovery, AnAnnouncementOutlivesTwoLostPagesAndGoesWithTheThird) {
  SacnDiscovery discovery;
  discovery.receive(Page(1, 0, 0, {5}).view, 1, 100.0);
  discovery.receive(Page(2, 0, 0, {6}).view, 2, 105.0);
  for (const double at : {110.5, 120.5, 124.99}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(universes_of(discovery.announced(at)), (std::vector<UniverseId>{5, 6}));
    EXPECT_EQ(discovery.sources(at).size(), 2u);
  }
  EXPECT_EQ(universes_of(discovery.announced(125.0)), (std::vector<UniverseId>{6}));
  EXPECT_EQ(discovery.sources(125.0).size(), 1u);
}

// A flood of sources that each announce every universe: every universe is listed once with
// the first few announcers named and all of them counted.
TEST(SacnDiscovery, AFloodOfAnnouncersIsCountedAndOnlyTheFirstFewNamed) {
  SacnDiscovery discovery;
  std::vector<UniverseId> all;
  for (UniverseId u = SACN_UNIVERSE_FIRST; u <= SACN_UNIVERSE_LAST; ++u) all.push_back(u);
  const std::size_t pages = (all.size() + SACN_DISCOVERY_MAX_UNIVERSES - 1) / SACN_DISCOVERY_MAX_UNIVERSES;
  for (std::size_t source = 0; source < SacnDiscovery::MAX_SOURCES + 2; ++source) {
    for (std::size_t page = 0; page < pages; ++page) {
      const auto begin = all.begin() + static_cast<std::ptrdiff_t>(page * SACN_DISCOVERY_MAX_UNIVERSES);
      const auto end = page + 1 == pages ? all.end() : begin + SACN_DISCOVERY_MAX_UNIVERSES;
      Page announcement(0, static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(pages - 1), {begin, end});
      announcement.view.cid[14] = static_cast<std::uint8_t>(source >> 8);
      announcement.view.cid[15] = static_cast<std::uint8_t>(source & 0xFF);
      discovery.receive(announcement.view, static_cast<std::uint32_t>(source), 100.0);
    }
  }
  const auto announced = discovery.announced(100.0);
  ASSERT_EQ(announced.size(), all.size());
  for (const auto& entry : {announced.front(), announced.back()}) {
    SCOPED_TRACE(entry.universe);
    EXPECT_EQ(entry.announcers, SacnDiscovery::MAX_SOURCES);
    ASSERT_EQ(entry.by.size(), SacnDiscovery::SHOWN_ANNOUNCERS);
    EXPECT_EQ(entry.by[2].ip, 2u) << "the first announcers, in the order they came";
  }
  EXPECT_TRUE(discovery.is_announced(SACN_UNIVERSE_LAST, 100.0));
  EXPECT_FALSE(discovery.is_announced(SACN_UNIVERSE_LAST, 125.0));
}

}  // namespace
}  // namespace lumivane
