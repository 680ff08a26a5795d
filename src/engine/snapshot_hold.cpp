// SPDX-License-Identifier: Apache-2.0
#include "engine/snapshot_hold.h"

#include <algorithm>

#include "network/sacn_sender.h"

namespace lumivane {

std::uint64_t HoldBoard::begin(std::span<const UniverseId> universes, std::uint8_t priority) {
  HoldMarks marks;
  marks.priority = priority;
  for (const UniverseId universe : universes) marks.universes.push_back({universe, HoldComparison::NoOtherSource});
  const std::lock_guard lock(mutex_);
  holding_ = true;
  marks_ = std::move(marks);
  timing_ = {};
  return ++latest_;
}

void HoldBoard::publish(std::uint64_t hold, std::span<const HoldComparison> comparisons) {
  const std::lock_guard lock(mutex_);
  if (hold != latest_) return;
  const std::size_t count = std::min(comparisons.size(), marks_.universes.size());
  for (std::size_t i = 0; i < count; ++i) marks_.universes[i].comparison = comparisons[i];
}

void HoldBoard::note_pass(std::uint64_t hold, std::chrono::nanoseconds took, bool late) {
  const std::lock_guard lock(mutex_);
  if (hold != latest_) return;
  ++timing_.passes;
  if (late) ++timing_.late_passes;
  timing_.longest_pass = std::max(timing_.longest_pass, took);
}

void HoldBoard::end(std::uint64_t hold) {
  const std::lock_guard lock(mutex_);
  if (hold != latest_) return;
  holding_ = false;
  marks_ = {};
}

bool HoldBoard::holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

HoldMarks HoldBoard::marks() const {
  const std::lock_guard lock(mutex_);
  return marks_;
}

HoldBoard::Timing HoldBoard::timing() const {
  const std::lock_guard lock(mutex_);
  return timing_;
}

void HoldStop::request() {
  {
    // Under the mutex, so a waiter between its check and its wait cannot miss the wake.
    const std::lock_guard lock(mutex_);
    stop_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

bool HoldStop::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_until(lock, deadline, [this] { return stop_.load(std::memory_order_acquire); });
}

namespace {

void compare_all(const HoldContext& context, const LevelSnapshot& snapshot, std::vector<HoldComparison>& out) {
  out.clear();
  for (const SnapshotUniverse& held : snapshot.universes) {
    const std::vector<SourceView> sources = context.sources_of(held.universe);
    out.push_back(compare_with_snapshot(held.levels, sources, context.sender->cid()));
  }
  context.board->publish(context.hold, out);
}

}  // namespace

void _hold_loop(const HoldContext& context, const LevelSnapshot& snapshot, std::uint8_t priority) {
  using Clock = std::chrono::steady_clock;
  const std::vector<UniverseId> universes = snapshot.universe_ids();
  std::vector<HoldComparison> comparisons;
  comparisons.reserve(universes.size());
  auto next_pass = Clock::now();
  auto next_compare = next_pass;
  const auto keep_going = [&] { return !context.stop->requested() && context.run_current(); };
  while (keep_going()) {
    const auto began = Clock::now();
    for (const SnapshotUniverse& held : snapshot.universes) {
      context.sender->send_levels(held.universe, held.levels.values(), priority);
    }
    const auto sent = Clock::now();
    // Late: the pass ended after the next one was due, so the cadence slipped.
    context.board->note_pass(context.hold, sent - began, sent > next_pass + HOLD_PASS_INTERVAL);
    // On the passes' own schedule: a round due with this pass is not put off to the next.
    if (began >= next_compare) {
      compare_all(context, snapshot, comparisons);
      next_compare = std::max(next_compare + HOLD_COMPARE_INTERVAL, began);
    }
    // A steady cadence: a pass that ran long is followed at once rather than the whole
    // schedule sliding, but passes missed are not made up in a burst.
    next_pass = std::max(next_pass + HOLD_PASS_INTERVAL, Clock::now());
    if (!context.stop->wait_until(next_pass)) break;
  }
  context.sender->terminate(universes);
  context.board->end(context.hold);
}

SnapshotHolder::SnapshotHolder() = default;

SnapshotHolder::~SnapshotHolder() {
  release();
  workers_.join_all();
}

void SnapshotHolder::start(HoldContext context, LevelSnapshot snapshot, std::uint8_t priority) {
  release();
  stop_ = std::make_shared<HoldStop>();
  context.stop = stop_;
  context.board = board_;
  context.hold = board_->begin(snapshot.universe_ids(), priority);
  workers_.spawn("lv-hold", [context = std::move(context), snapshot = std::move(snapshot), priority] {
    _hold_loop(context, snapshot, priority);
  });
}

void SnapshotHolder::release() {
  if (!stop_) return;
  stop_->request();
  stop_.reset();
}

}  // namespace lumivane
