// SPDX-License-Identifier: Apache-2.0
#include "engine/external_link.h"

#include "engine/link_forwarder.h"

namespace lumivane {

ExternalLink::ExternalLink(std::shared_ptr<EngineCore> core)
    : core_(std::move(core)),
      resolver_(core_->options.resolve_link_target),
      workers_([diagnostics = core_->options.diagnostics](const std::string& what) {
        diagnostics("Worker Error: " + what);
      }) {
  // Runs on whichever thread changed a frame, possibly under the monitor's lock: it only
  // wakes the sleepers of the run control, which the core owns as long as the state.
  watch_ = core_->state.frame_changes().add_watch([run = &core_->run] { run->nudge(); });
}

void ExternalLink::start(const WindowThread&, RunTicket ticket, LinkTarget target) {
  const auto& channel = core_->channel;
  LinkLoop loop{.run = std::shared_ptr<RunControl>(core_, &core_->run),
                .ticket = ticket,
                .state = std::shared_ptr<const MonitorState>(core_, &core_->state),
                .target = std::move(target),
                .diagnostics = core_->options.diagnostics,
                .pass_lock = pass_lock_,
                .system_log = [channel](const std::string& line) { channel->log(line); },
                .resolver = resolver_,
                .change_watch = watch_};
  workers_.spawn("lv-link", [loop = std::move(loop)] { _binary_sender_loop(loop); });
}

}  // namespace lumivane
