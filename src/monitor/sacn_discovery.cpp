// SPDX-License-Identifier: Apache-2.0
#include "monitor/sacn_discovery.h"

#include <algorithm>

#include "wire/artnet_codec.h"

namespace lumivane {

std::vector<UniverseId> DiscoveredSource::universes() const {
  std::vector<UniverseId> all;
  for (const auto& page : pages) all.insert(all.end(), page.begin(), page.end());
  std::ranges::sort(all);
  const auto [first, last] = std::ranges::unique(all);
  all.erase(first, last);
  return all;
}

void SacnDiscovery::forget_expired(double now) {
  std::erase_if(sources_, [&](const DiscoveredSource& source) { return expired(source, now); });
}

std::size_t SacnDiscovery::receive(const SacnDiscoveryPage& page, std::uint32_t source_ip, double now) {
  forget_expired(now);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < page.universe_count(); ++i) refused += sacn_universe_valid(page.universe(i)) ? 0 : 1;
  auto found = std::ranges::find(sources_, page.cid, &DiscoveredSource::cid);
  if (found == sources_.end()) {
    if (sources_.size() >= MAX_SOURCES) return refused;
    found = sources_.insert(sources_.end(), DiscoveredSource{page.cid, {}, source_ip, now, {}});
  }
  DiscoveredSource& source = *found;
  source.name = name_field_text(page.source_name);
  source.ip = source_ip;
  source.last_announced = now;
  // A changed page count means a new list: pages of the old one would linger otherwise.
  if (source.pages.size() != std::size_t{page.last_page} + 1)
    source.pages.assign(std::size_t{page.last_page} + 1, {});
  auto& universes = source.pages[page.page];
  universes.clear();
  for (std::size_t i = 0; i < page.universe_count(); ++i) {
    if (sacn_universe_valid(page.universe(i))) universes.push_back(page.universe(i));
  }
  return refused;
}

std::vector<DiscoveredSource> SacnDiscovery::sources(double now) const {
  std::vector<DiscoveredSource> live;
  for (const auto& source : sources_) {
    if (!expired(source, now)) live.push_back(source);
  }
  return live;
}

std::vector<AnnouncedUniverse> SacnDiscovery::announced(double now) const {
  std::vector<AnnouncedUniverse> all;
  for (const auto& source : sources_) {
    if (expired(source, now)) continue;
    for (const UniverseId universe : source.universes()) all.push_back({universe, {{source.name, source.ip, source.cid}}});
  }
  // Stable: each universe's announcers stay in the order they first announced.
  std::ranges::stable_sort(all, {}, &AnnouncedUniverse::universe);
  std::vector<AnnouncedUniverse> merged;
  for (auto& entry : all) {
    if (!merged.empty() && merged.back().universe == entry.universe) {
      merged.back().by.push_back(std::move(entry.by.front()));
    } else {
      merged.push_back(std::move(entry));
    }
  }
  return merged;
}

}  // namespace lumivane
