// SPDX-License-Identifier: Apache-2.0
#include "monitor/sacn_discovery.h"

#include <algorithm>
#include <array>

#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

constexpr std::size_t WORDS = (std::size_t{SACN_UNIVERSE_LAST} + 1 + 63) / 64;

}  // namespace

void UniverseBits::insert(UniverseId universe) {
  if (words_.empty()) words_.assign(WORDS, 0);
  words_[universe / 64] |= std::uint64_t{1} << (universe % 64);
}

void UniverseBits::erase_range(UniverseId first, UniverseId last) {
  if (words_.empty()) return;
  for (std::size_t universe = first; universe <= std::min<std::size_t>(last, SACN_UNIVERSE_LAST); ++universe) {
    words_[universe / 64] &= ~(std::uint64_t{1} << (universe % 64));
  }
}

bool UniverseBits::contains(UniverseId universe) const {
  return !words_.empty() && universe <= SACN_UNIVERSE_LAST && (words_[universe / 64] >> (universe % 64) & 1) != 0;
}

std::vector<UniverseId> DiscoveredSource::universes() const {
  std::vector<UniverseId> all;
  announced.for_each([&](UniverseId universe) { all.push_back(universe); });
  return all;
}

std::size_t SacnDiscovery::forget_expired(double now) {
  return std::erase_if(sources_, [&](const DiscoveredSource& source) { return expired(source, now); });
}

std::size_t SacnDiscovery::receive(const SacnDiscoveryPage& page, std::uint32_t source_ip, double now) {
  forget_expired(now);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < page.universe_count(); ++i) refused += sacn_universe_valid(page.universe(i)) ? 0 : 1;
  auto found = std::ranges::find(sources_, page.cid, &DiscoveredSource::cid);
  if (found == sources_.end()) {
    if (sources_.size() >= MAX_SOURCES) return refused;
    found = sources_.emplace(sources_.end());
    found->cid = page.cid;
  }
  DiscoveredSource& source = *found;
  source.name = name_field_text(page.source_name);
  source.ip = source_ip;
  source.last_announced = now;
  // A changed page count means a new list: pages of the old one would linger otherwise.
  if (source.pages.size() != std::size_t{page.last_page} + 1) {
    source.pages.assign(std::size_t{page.last_page} + 1, {});
    source.announced.clear();
  }
  DiscoveredSource::PageSpan& span = source.pages[page.page];
  if (span.first <= span.last) source.announced.erase_range(span.first, span.last);
  span = {};
  for (std::size_t i = 0; i < page.universe_count(); ++i) {
    const UniverseId universe = page.universe(i);
    if (!sacn_universe_valid(universe)) continue;
    source.announced.insert(universe);
    if (span.first > span.last) span = {universe, universe};
    span.first = std::min(span.first, universe);
    span.last = std::max(span.last, universe);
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
  if (sources_.empty()) return {};  // the common case, read at every refresh of the list
  // Per universe, how many announce it and the first few who do, by index into sources_.
  std::vector<std::uint16_t> counts(std::size_t{SACN_UNIVERSE_LAST} + 1, 0);
  std::vector<std::array<std::uint16_t, SHOWN_ANNOUNCERS>> shown(counts.size());
  std::size_t universes = 0;
  for (std::size_t index = 0; index < sources_.size(); ++index) {
    if (expired(sources_[index], now)) continue;
    sources_[index].announced.for_each([&](UniverseId universe) {
      std::uint16_t& count = counts[universe];
      if (count < SHOWN_ANNOUNCERS) shown[universe][count] = static_cast<std::uint16_t>(index);
      universes += count == 0 ? 1 : 0;
      ++count;
    });
  }
  std::vector<AnnouncedUniverse> all;
  all.reserve(universes);
  for (std::size_t universe = 0; universe < counts.size(); ++universe) {
    if (counts[universe] == 0) continue;
    AnnouncedUniverse& entry = all.emplace_back();
    entry.universe = static_cast<UniverseId>(universe);
    entry.announcers = counts[universe];
    for (std::size_t i = 0; i < std::min<std::size_t>(counts[universe], SHOWN_ANNOUNCERS); ++i) {
      const DiscoveredSource& source = sources_[shown[universe][i]];
      entry.by.push_back({source.name, source.ip, source.cid});
    }
  }
  return all;
}

bool SacnDiscovery::is_announced(UniverseId universe, double now) const {
  return std::ranges::any_of(sources_, [&](const DiscoveredSource& source) {
    return !expired(source, now) && source.announced.contains(universe);
  });
}

}  // namespace lumivane
