// SPDX-License-Identifier: Apache-2.0
#include "engine/run_control.h"

namespace lumivane {

RunTicket RunControl::begin_run() {
  const std::lock_guard lock(mutex_);
  const RunTicket ticket{run_number_.fetch_add(1, std::memory_order_acq_rel) + 1};
  running_.store(true, std::memory_order_release);
  changed_.notify_all();
  return ticket;
}

void RunControl::end_run() {
  const std::lock_guard lock(mutex_);
  running_.store(false, std::memory_order_release);
  changed_.notify_all();
}

void RunControl::close() {
  const std::lock_guard lock(mutex_);
  running_.store(false, std::memory_order_release);
  closing_.store(true, std::memory_order_release);
  changed_.notify_all();
}

bool RunControl::is_current(RunTicket ticket) const {
  return is_running() && run_number_.load(std::memory_order_acquire) == ticket.number;
}

bool RunControl::sleep_within(RunTicket ticket, std::chrono::nanoseconds duration) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return !is_current(ticket); });
  return is_current(ticket);
}

bool RunControl::sleep_within(RunTicket ticket, std::chrono::nanoseconds duration,
                              const std::function<bool()>& woken) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return !is_current(ticket) || woken(); });
  return is_current(ticket);
}

void RunControl::nudge() {
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool RunControl::sleep_unless_closing(std::chrono::nanoseconds duration) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return is_closing(); });
  return !is_closing();
}

}  // namespace lumivane
