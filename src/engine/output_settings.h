// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "core/spin_value.h"
#include "output/pattern_generator.h"

namespace lumivane {

// The output tools' settings, written by their widgets on the user-interface thread and
// read by the generator thread (once per pass) and by STOP. The palette is read as one
// copy of all ten slots, so a slot being written is never seen half-written.
class OutputSettings {
 public:
  std::atomic<bool> ai_mode{false};
  std::atomic<bool> ai_fade{false};
  std::atomic<double> ai_width{5.0};
  std::atomic<double> ai_speed{2.0};
  AtomicReading ai_amount{1};

  void set_palette_slot(std::size_t slot, std::optional<Rgb> colour) {
    const std::lock_guard lock(palette_mutex_);
    ai_palette_.at(slot) = colour;
  }
  Palette ai_palette() const {
    const std::lock_guard lock(palette_mutex_);
    return ai_palette_;
  }

 private:
  mutable std::mutex palette_mutex_;
  Palette ai_palette_{};
};

}  // namespace lumivane
