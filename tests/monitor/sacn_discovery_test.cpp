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

TEST(SacnDiscovery, GathersEveryPageOfEverySource) {
  SacnDiscovery discovery;
  discovery.receive(Page(1, 0, 1, {1, 2, 3}).view, 0x0A000001, 100.0);
  discovery.receive(Page(1, 1, 1, {700}).view, 0x0A000001, 100.1);
  discovery.receive(Page(2, 0, 0, {2, 40}, "Backup").view, 0x0A000002, 100.2);
  EXPECT_EQ(discovery.announced(100.5), (std::vector<UniverseId>{1, 2, 3, 40, 700}));
  const auto sources = discovery.sources(100.5);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].universes(), (std::vector<UniverseId>{1, 2, 3, 700}));
  EXPECT_EQ(sources[1].name, "Backup");
  EXPECT_EQ(sources[1].ip, 0x0A000002u);

  // A new announcement replaces its page; a changed page count starts a new list.
  discovery.receive(Page(1, 0, 0, {9}).view, 0x0A000001, 101.0);
  EXPECT_EQ(discovery.sources(101.0)[0].universes(), (std::vector<UniverseId>{9}));
}

TEST(SacnDiscovery, ASourceSilentForTheIntervalAndMarginIsForgotten) {
  SacnDiscovery discovery;
  discovery.receive(Page(1, 0, 0, {5}).view, 1, 100.0);
  discovery.receive(Page(2, 0, 0, {6}).view, 2, 105.0);
  const double just_before = 100.0 + SacnDiscovery::EXPIRY_SECONDS - 0.01;
  EXPECT_EQ(discovery.announced(just_before), (std::vector<UniverseId>{5, 6}));
  EXPECT_EQ(discovery.announced(100.0 + SacnDiscovery::EXPIRY_SECONDS), (std::vector<UniverseId>{6}));
  EXPECT_GT(SacnDiscovery::EXPIRY_SECONDS, SACN_DISCOVERY_INTERVAL_SECONDS) << "a margin over the interval";
}

}  // namespace
}  // namespace lumivane
