// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane {

// The external link's target as the operator typed it in the link fields.
struct LinkTarget {
  std::string ip;
  std::string port_text;
};

// What the engine needs from the window around it. The window implements it with its
// event loop; tests implement it with a queue they pump themselves.
class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // Any thread, never blocks: runs `task` on the user-interface thread at its next turn.
  virtual void post(std::function<void()> task) = 0;
  // User-interface thread: runs `task` there after `delay`.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Any thread, never blocks: one line for the System Log, stamped when it is appended.
  virtual void log(const std::string& message) = 0;

  // User-interface thread, from here on.
  virtual void show_running(bool running) = 0;  // buttons, address list and link fields
  virtual void start_refresh_cycle() = 0;       // the run's first display refresh
  virtual LinkTarget link_target() = 0;
  // The universes open in viewer windows, whose sACN groups a run joins as well.
  virtual std::vector<UniverseId> viewer_universes() { return {}; }
  // The monitor's frames changed after the display asked to be told
  // (LumivaneEngine::watch_frames_for_display).
  virtual void frames_changed() {}
};

}  // namespace lumivane
