// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/protocol.h"
#include "core/spin_value.h"

namespace lumivane {

// The operator's monitor settings. The widgets write them on the user-interface thread;
// worker threads read them, each as one whole value. Spin boxes hold readings, which may
// be "cannot be read" while the operator retypes them.
struct MonitorSettings {
  AtomicReading monitor_net{1};
  std::atomic<int> monitor_sub{0};
  std::atomic<int> target_uni{0};
  std::atomic<Protocol> protocol_mode{Protocol::ArtNet};
  AtomicReading pulse_start_ch{1};
  std::atomic<bool> high_speed_mode{false};
  std::atomic<bool> highlight_mode{false};
  // sACN runs join the multicast groups of the viewed universes; off for networks where
  // IGMP joins are unwelcome.
  std::atomic<bool> join_multicast{true};

  // The selected universe number; nothing while the Net box cannot be read.
  std::optional<std::int64_t> get_target_universe_id() const;

  // The operator's choice of protocol. E1.31 has no universe 0, the selection every run
  // starts on: choosing sACN there moves the selection to universe 1 of the same Sub-Net,
  // so that the generator, highlight, blackout and snapshot act at once. True when the
  // selection moved. Art-Net keeps whatever is selected.
  bool choose_protocol(Protocol protocol);
};

}  // namespace lumivane
