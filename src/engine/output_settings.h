#pragma once

#include <atomic>

#include "core/spin_value.h"

namespace lumivane {

// The output tools' settings, written by their widgets on the user-interface thread and
// read by the generator and STOP.
struct OutputSettings {
  std::atomic<bool> ai_mode{false};
  AtomicReading ai_amount{1};
};

}  // namespace lumivane
