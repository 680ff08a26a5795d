// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace lumivane {

// Which run of the monitor a background thread belongs to.
struct RunTicket {
  std::uint64_t number = 0;
};

// The running flag, the number of the current run, and waits that any change wakes.
// A thread started for one run ends when that run ends, even if a new run has started
// before it looked again: it compares its ticket, not just the flag. close() ends every
// wait for good as the program goes.
class RunControl {
 public:
  RunTicket begin_run();
  void end_run();
  void close();

  bool is_running() const { return running_.load(std::memory_order_acquire); }
  bool is_closing() const { return closing_.load(std::memory_order_acquire); }
  bool is_current(RunTicket ticket) const;
  // The ticket of the latest run (current while is_running()).
  RunTicket latest() const { return {run_number_.load(std::memory_order_acquire)}; }

  // Sleeps for `duration` unless the ticket's run ends first. True when the run is still
  // current afterwards.
  bool sleep_within(RunTicket ticket, std::chrono::nanoseconds duration);
  // As above, and wakes early once `woken` holds; it is tested as the sleep begins and
  // whenever nudge() is called, under the lock nudge() takes.
  bool sleep_within(RunTicket ticket, std::chrono::nanoseconds duration, const std::function<bool()>& woken);
  // Any thread: the sleepers test their conditions again.
  void nudge();
  // Sleeps for `duration` unless the program closes first. True when it is not closing.
  bool sleep_unless_closing(std::chrono::nanoseconds duration);

 private:
  std::atomic<bool> running_{false};
  std::atomic<bool> closing_{false};
  std::atomic<std::uint64_t> run_number_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace lumivane
