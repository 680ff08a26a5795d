// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <mutex>

#include "engine/output_settings.h"
#include "monitor/monitor_settings.h"
#include "monitor/monitor_state.h"
#include "monitor/run_control.h"

namespace lumivane {

class BroadcastArtNetSender;

// The generator's view of the program: what it reads, where it sends and stores, and
// what tells it to end.
struct GeneratorContext {
  RunControl& run;
  const MonitorSettings& settings;
  const OutputSettings& output;
  MonitorState& state;
  // Bumped by every generator start; a thread whose number is no longer current ends.
  const std::atomic<std::uint64_t>& generation;
  // Held for each pass's sends and for the zero frames of a switch-off or STOP, so that
  // no pattern frame ever follows those zero frames.
  std::mutex& send_mutex;
  // The System Log.
  std::function<void(const std::string&)> log;
};

// The generator thread: a band pattern pass about every 40 ms while its run lasts and
// generator mode stays on, sent to `amount` universes from the selected one and stored
// in the cache, up to the last Port-Address: when that drives fewer universes than the
// Amount asks for, the System Log says so, again whenever the number driven changes.
// Starts at phase 0.
void _ai_loop(GeneratorContext context, RunTicket ticket, std::uint64_t generation,
              std::shared_ptr<BroadcastArtNetSender> sender);

}  // namespace lumivane
