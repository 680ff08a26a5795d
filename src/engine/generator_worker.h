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
#include "engine/run_control.h"

namespace lumivane {

struct ToolSenders;

// What the generator threads of the program share: the number of the latest start and the
// lock that orders their sends with the zero frames of a switch-off or STOP.
struct GeneratorTurn {
  // Bumped by every generator start; a thread whose number is no longer current ends.
  std::atomic<std::uint64_t> generation{0};
  // Held for each pass's sends and for the zero frames of a switch-off or STOP, so that
  // no pattern frame ever follows those zero frames.
  std::mutex send_mutex;
};

// The generator's view of the program: what it reads, where it sends and stores, and
// what tells it to end; each held by shared ownership, so the thread owns what it uses.
struct GeneratorContext {
  std::shared_ptr<RunControl> run;
  std::shared_ptr<const MonitorSettings> settings;
  std::shared_ptr<const OutputSettings> output;
  std::shared_ptr<MonitorState> state;
  std::shared_ptr<GeneratorTurn> turn;
  // The System Log.
  std::function<void(const std::string&)> log;
};

// The generator thread: a band pattern pass about every 40 ms while its run lasts and
// generator mode stays on, sent to `amount` universes from the selected one and stored
// in the cache, up to the last Port-Address (Art-Net) or universe 63999 (sACN): when that
// drives fewer universes than the Amount asks for, the System Log says so, again whenever
// the number driven changes. Starts at phase 0.
//
// Through an sACN source each pass goes at the priority of the moment, followed by a
// synchronisation packet when asked; a universe that leaves the range is terminated at
// once, and a priority or sync address out of range sends nothing until it is mended
// (said once on the System Log).
void _ai_loop(GeneratorContext context, RunTicket ticket, std::uint64_t generation, ToolSenders senders);

}  // namespace lumivane
