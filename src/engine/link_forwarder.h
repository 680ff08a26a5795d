// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "core/clock.h"
#include "engine/engine_host.h"
#include "engine/link_target.h"
#include "monitor/monitor_state.h"
#include "engine/run_control.h"
#include "platform/diagnostics.h"

namespace lumivane {

// Forwards the cached universes, in first-stored order, as one 514-byte link frame per
// universe to the operator's target, a pass every 16 ms while `ticket`'s run lasts and the
// cache changes; which universes a pass sends is LinkPass's rule (all of them while there
// are few). Given a `change_watch` on the state's FrameChanges, a link whose cache stopped
// changing sleeps until it changes or its round is due (LinkCadence); without one it
// keeps the 16 ms pace. A
// pass's datagrams are written from the cache under the lock and sent after it is
// released, so receivers never wait for the sends; each pass still sends one consistent
// state of the cache.
//
// The first pass that costs more than the 16 ms between passes is told once to
// `system_log`, with its time, since the link then runs slower than visualisers expect.
// The cost is this thread's CPU time (`pass_clock`, when none is given), so that a
// machine busy with other work does not count as a slow link.
//
// The port text is read as a whole number. The target's name is looked up by `resolver`
// (one of the forwarder's own when none is given), off this thread: passes send nothing
// until it answers, so STOP and close never wait for a name server. A target that cannot
// be sent to (port text that is no number, a port beyond 1-65535, a name that does not
// resolve) is told to `system_log` and to `diagnostics` (standard output), which says
// "Binary Mode Started" only once the target is known to be usable.
//
// `pass_lock` is shared by the forwarders of all runs and held for each whole pass: over
// a big cache a pass outlasts the 16 ms pause, and a STOP and START in the middle of one
// would otherwise let the stopped run's last pass interleave with the new run's first.
//
// The thread holds everything it uses by shared ownership (or by value), so nothing is
// freed under it whatever the order its owner ends in.
struct LinkLoop {
  std::shared_ptr<RunControl> run;
  RunTicket ticket;
  std::shared_ptr<const MonitorState> state;
  LinkTarget target;
  DiagnosticSink diagnostics;  // the standard-output line
  std::shared_ptr<std::mutex> pass_lock;
  DiagnosticSink system_log = {};
  SecondsClock pass_clock = {};
  std::optional<LinkTargetResolver> resolver = {};  // shares its look-ups with every copy
  // Whose wake-up nudges `run` (RunControl::nudge).
  std::optional<FrameChanges::Watch> change_watch = {};
};
void _binary_sender_loop(const LinkLoop& loop);

}  // namespace lumivane
