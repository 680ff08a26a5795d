// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_host.h"

namespace lumivane::testing {

using namespace std::chrono_literals;

// Stands in for the window: the test thread plays the user-interface thread and runs
// what was posted when it pumps; timers fire when the test says so.
class FakeHost final : public EngineHost {
 public:
  void post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
  }
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    timers_.push_back(std::move(task));
    timer_delays_.push_back(delay);
  }
  void log(const std::string& message) override {
    {
      const std::lock_guard lock(mutex_);
      log_.push_back(message);
      changed_.notify_all();
    }
    if (log_hook_) log_hook_(message);
  }
  // Called on the logging thread after each line; set before any thread logs.
  void set_log_hook(std::function<void(const std::string&)> hook) { log_hook_ = std::move(hook); }
  void show_running(bool running) override { shown_running_ = running; }
  void start_refresh_cycle() override { ++refresh_starts_; }
  LinkTarget link_target() override { return link_target_; }
  std::vector<UniverseId> viewer_universes() override {
    const std::lock_guard lock(mutex_);
    return viewer_universes_;
  }
  void set_viewer_universes(std::vector<UniverseId> universes) {
    const std::lock_guard lock(mutex_);
    viewer_universes_ = std::move(universes);
  }

  // Runs posted tasks until `done` holds or the time is up. The default is long: it costs
  // nothing when `done` comes, and the sanitizer builds on a busy machine are slow to
  // start a run (a wait that must run out passes its own time).
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10000ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, 5ms, [&] { return !tasks_.empty(); });
    }
  }
  void pump() {
    while (true) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  void fire_timers() {
    std::vector<std::function<void()>> due;
    {
      const std::lock_guard lock(mutex_);
      due.swap(timers_);
      timer_delays_.clear();
    }
    for (auto& timer : due) timer();
  }
  // The delays of the timers armed and not yet fired.
  std::vector<std::chrono::milliseconds> timer_delays() {
    const std::lock_guard lock(mutex_);
    return timer_delays_;
  }
  std::vector<std::string> log_lines() {
    const std::lock_guard lock(mutex_);
    return log_;
  }
  std::size_t count_lines(const std::string& line) {
    std::size_t count = 0;
    for (const auto& l : log_lines()) count += l == line ? 1 : 0;
    return count;
  }

  bool shown_running() const { return shown_running_; }
  int refresh_starts() const { return refresh_starts_; }
  void set_link_target(LinkTarget target) { link_target_ = std::move(target); }

 private:
  std::vector<UniverseId> viewer_universes_;
  std::function<void(const std::string&)> log_hook_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::function<void()>> timers_;
  std::vector<std::chrono::milliseconds> timer_delays_;
  std::vector<std::string> log_;
  bool shown_running_ = false;
  int refresh_starts_ = 0;
  LinkTarget link_target_{"127.0.0.1", "9"};
};

}  // namespace lumivane::testing
