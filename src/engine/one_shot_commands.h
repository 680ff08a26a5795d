// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/dmx_types.h"
#include "engine/output_sender.h"
#include "engine/sacn_output_choice.h"
#include "monitor/monitor_settings.h"
#include "engine/run_control.h"
#include "platform/diagnostics.h"

namespace lumivane {

// What a blackout or highlight thread needs: the run's sender when there was one at the
// click, else the chosen address and protocol for a short-lived sender of its own. With
// sACN the frames go at the priority of `sacn`, followed by a synchronisation packet when it
// names a sync address, and the universe is terminated when the command is done.
struct OneShotContext {
  std::shared_ptr<RunControl> run;
  ToolSenders run_senders;
  std::string ip;
  std::uint16_t output_port;
  std::function<void(const std::string&)> log;
  DiagnosticSink diagnostics;  // standard output
  Protocol protocol = Protocol::ArtNet;
  SacnOutputChoice sacn;
  std::uint16_t sacn_port = SACN_PORT;
  SacnDestinationLookup lookup = resolve_ipv4;
};

// Half a second of all-zero frames to one universe, about every 40 ms; then
// "Blackout: Done.". Runs whether or not the monitor runs; ends early only when the
// program closes, and then logs nothing.
void _send_one_shot_zero(const OneShotContext& context, UniverseId universe);

// Three seconds of one pixel's channels at full level on `universe`, every 100 ms, then
// up to three zero frames 50 ms apart, all only while `ticket`'s run lasts. With sACN each
// frame follows the pixel's per-address priorities (0xDD: the chosen priority on its channels,
// 0 elsewhere), so receivers take those channels from it and every other from their sources.
void _do_highlight(const OneShotContext& context, RunTicket ticket, UniverseId universe, int start_ch,
                   int stride);

}  // namespace lumivane
