// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine_core.h"
#include "engine/snapshot_hold.h"
#include "engine/window_thread.h"

namespace lumivane {

class SacnSender;

// The hold of a snapshot while the monitor runs: this program's sACN source sends the
// snapshot's levels on the hold's own thread until released, STOP or close.
class RunHold {
 public:
  explicit RunHold(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}

  // Holds `snapshot` at `priority`, sent through `run_source` (the run's sACN source) when
  // it sends to the groups, else through a source of the hold's own on `ip`; why it cannot,
  // nothing once holding.
  std::optional<std::string> hold(const WindowThread& window, LevelSnapshot snapshot, std::uint8_t priority,
                                  const std::string& ip, std::shared_ptr<SacnSender> run_source);
  void release(const WindowThread&) { holder_.release(); }
  // Any thread.
  const HoldBoard& board() const { return *holder_.board(); }
  std::shared_ptr<const HoldBoard> shared_board() const { return holder_.board(); }
  std::size_t threads_alive() const { return holder_.threads_alive(); }

 private:
  const std::shared_ptr<EngineCore> core_;
  SnapshotHolder holder_;
};

}  // namespace lumivane
