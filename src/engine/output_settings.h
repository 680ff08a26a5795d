// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "core/spin_value.h"
#include "output/pattern_generator.h"

namespace lumivane {

// The output tools' settings, written by their widgets on the user-interface thread and
// read by the generator thread (once per pass) and by STOP. The palette is read as one
// copy of all ten slots, so a slot being written is never seen half-written; the sACN
// destination likewise, under the same lock.
class OutputSettings {
 public:
  std::atomic<bool> ai_mode{false};
  std::atomic<bool> ai_fade{false};
  std::atomic<double> ai_width{5.0};
  std::atomic<double> ai_speed{2.0};
  AtomicReading ai_amount{1};

  // How the tools send when sACN is the protocol: at this priority (1-200), to each
  // universe's multicast group with this TTL or to the typed destination, and with a
  // synchronisation packet after each pass when `sacn_sync` is on.
  AtomicReading sacn_priority{100};
  AtomicReading sacn_ttl{1};
  std::atomic<bool> sacn_sync{false};
  AtomicReading sacn_sync_address{63999};

  // Empty for multicast; else a dotted address or a host name.
  void set_sacn_destination(std::string destination) {
    const std::lock_guard lock(mutex_);
    sacn_destination_ = std::move(destination);
  }
  std::string sacn_destination() const {
    const std::lock_guard lock(mutex_);
    return sacn_destination_;
  }

  void set_palette_slot(std::size_t slot, std::optional<Rgb> colour) {
    const std::lock_guard lock(mutex_);
    ai_palette_.at(slot) = colour;
  }
  Palette ai_palette() const {
    const std::lock_guard lock(mutex_);
    return ai_palette_;
  }

 private:
  mutable std::mutex mutex_;
  Palette ai_palette_{};
  std::string sacn_destination_;
};

}  // namespace lumivane
