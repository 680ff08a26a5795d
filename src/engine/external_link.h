// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "engine/engine_core.h"
#include "engine/link_target.h"
#include "engine/window_thread.h"
#include "monitor/frame_changes.h"
#include "engine/worker_threads.h"

namespace lumivane {

// The external link of every run and replay: a forwarder thread per run ("lv-link"), which
// this part owns, one pass at a time across them, and the look-ups of their targets.
class ExternalLink {
 public:
  explicit ExternalLink(std::shared_ptr<EngineCore> core);
  // Joins the forwarders; the run control must have ended their runs first.
  ~ExternalLink() { workers_.join_all(); }
  ExternalLink(const ExternalLink&) = delete;
  ExternalLink& operator=(const ExternalLink&) = delete;

  // Forwards the cache to `target` while `ticket`'s run lasts.
  void start(const WindowThread& window, RunTicket ticket, LinkTarget target);
  std::size_t threads_alive() const { return workers_.alive(); }

 private:
  const std::shared_ptr<EngineCore> core_;
  // One link pass at a time, across the forwarders of successive runs.
  const std::shared_ptr<std::mutex> pass_lock_ = std::make_shared<std::mutex>();
  LinkTargetResolver resolver_;
  FrameChanges::Watch watch_ = 0;  // a change of a frame wakes the link that sleeps
  WorkerThreads workers_;
};

}  // namespace lumivane
