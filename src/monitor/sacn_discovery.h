// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/viewer_data.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// One sACN source's announcement: the universes it sends, gathered from all its pages.
struct DiscoveredSource {
  Cid cid{};
  std::string name;
  std::uint32_t ip = 0;  // host byte order
  double last_announced = 0;
  std::vector<std::vector<UniverseId>> pages;  // by page number, up to the last page

  std::vector<UniverseId> universes() const;  // ascending, every page
};

// A universe announced, and who announces it.
struct AnnouncedUniverse {
  UniverseId universe = 0;
  std::vector<UniverseAnnouncer> by;
};

// The universe lists sACN sources announce (E1.31-2016 §8). Sources repeat their pages
// every 10 s over UDP; an announcement survives two lost rounds and goes when a third
// is missing too.
// Plain logic on an injected time; the caller holds the lock.
class SacnDiscovery {
 public:
  static constexpr double EXPIRY_SECONDS = 2 * SACN_DISCOVERY_INTERVAL_SECONDS + 5.0;
  // Bounds what a flood of made-up CIDs can cost; beyond it new sources are not kept.
  static constexpr std::size_t MAX_SOURCES = 1024;

  // Takes the page's universes in 1-63999 and answers how many others it named, which
  // are left out: no source may send data to them.
  std::size_t receive(const SacnDiscoveryPage& page, std::uint32_t source_ip, double now);
  // The sources still announcing, in the order they first did.
  std::vector<DiscoveredSource> sources(double now) const;
  // Every universe announced by a source still announcing, ascending, once each, with
  // the sources that announce it.
  std::vector<AnnouncedUniverse> announced(double now) const;

 private:
  void forget_expired(double now);
  bool expired(const DiscoveredSource& source, double now) const {
    return now - source.last_announced >= EXPIRY_SECONDS;
  }

  std::vector<DiscoveredSource> sources_;
};

}  // namespace lumivane
