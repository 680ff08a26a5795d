// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

namespace lumivane::blinkstorm {

// What the rules ask of the window that shows them. The window owns the timers, so that
// closing it cancels them all; a test stands in with a manual clock and timer queue.
class GameHost {
 public:
  virtual ~GameHost() = default;

  virtual void draw() = 0;
  // (Re)arms the one tick timer; a pending tick is replaced, so only one loop ever runs.
  virtual void arm_tick(int delay_ms) = 0;
  // Runs `action` once after `delay_ms` unless the window has gone by then.
  virtual void arm_timer(int delay_ms, std::function<void()> action) = 0;
  virtual void create_retry_button() = 0;
  virtual void remove_retry_button() = 0;
  virtual void set_score_label(const std::string& text) = 0;
  virtual void set_level_label(const std::string& text) = 0;
  virtual void set_lives_label(const std::string& text) = 0;
};

}  // namespace lumivane::blinkstorm
