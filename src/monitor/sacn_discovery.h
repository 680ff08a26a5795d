// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/viewer_data.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// A set of sACN universes (1-63999), a bit each: 8 000 bytes however many are in it, where
// lists of numbers cost up to 256 pages of 1 KiB for one source.
class UniverseBits {
 public:
  void insert(UniverseId universe);
  // Takes out every universe from `first` to `last`, both included.
  void erase_range(UniverseId first, UniverseId last);
  void clear() { words_.clear(); }
  bool contains(UniverseId universe) const;
  template <typename Visit>
  void for_each(Visit&& visit) const;  // ascending

 private:
  std::vector<std::uint64_t> words_;  // empty until the first universe
};

// One sACN source's announcement: the universes it sends, gathered from all its pages.
struct DiscoveredSource {
  // The universes one page listed lie between these (E1.31-2016 §8: pages divide one
  // ascending list), so a page sent anew replaces what it listed before.
  struct PageSpan {
    UniverseId first = 1;
    UniverseId last = 0;  // first > last: the page listed none
  };

  Cid cid{};
  std::string name;
  std::uint32_t ip = 0;  // host byte order
  double last_announced = 0;
  std::vector<PageSpan> pages;  // by page number, up to the last page
  UniverseBits announced;

  std::vector<UniverseId> universes() const;  // ascending, every page
};

// A universe announced, and who announces it.
struct AnnouncedUniverse {
  UniverseId universe = 0;
  std::vector<UniverseAnnouncer> by;  // the first SHOWN_ANNOUNCERS, in the order they first did
  std::size_t announcers = 0;         // all of them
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
  // Announcers named per universe; the others are counted. A flood of sources that all
  // announce every universe then costs the universe list a few megabytes, not gigabytes.
  static constexpr std::size_t SHOWN_ANNOUNCERS = 3;

  // Takes the page's universes in 1-63999 and answers how many others it named, which
  // are left out: no source may send data to them.
  std::size_t receive(const SacnDiscoveryPage& page, std::uint32_t source_ip, double now);
  // The sources still announcing, in the order they first did.
  std::vector<DiscoveredSource> sources(double now) const;
  // Every universe announced by a source still announcing, ascending, once each, with
  // the sources that announce it.
  std::vector<AnnouncedUniverse> announced(double now) const;
  bool is_announced(UniverseId universe, double now) const;
  // Forgets the sources whose announcements expired; answers how many.
  std::size_t forget_expired(double now);

 private:
  bool expired(const DiscoveredSource& source, double now) const {
    return now - source.last_announced >= EXPIRY_SECONDS;
  }

  std::vector<DiscoveredSource> sources_;
};

template <typename Visit>
void UniverseBits::for_each(Visit&& visit) const {
  for (std::size_t word = 0; word < words_.size(); ++word) {
    for (std::uint64_t bits = words_[word]; bits != 0; bits &= bits - 1) {
      visit(static_cast<UniverseId>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  }
}

}  // namespace lumivane
