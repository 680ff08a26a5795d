// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "monitor/hold_marks.h"
#include "monitor/viewer_data.h"
#include "monitor/snapshot.h"
#include "engine/worker_threads.h"

namespace lumivane {

class SacnSender;

// A hold sends every held universe once per pass. The levels never change, so E1.31-2016
// §6.6.1 would allow a keep-alive near once a second; a pass every quarter second keeps
// receivers (2.5 s loss timeout) holding through nine lost packets in a row on a busy or
// wireless network, at a cost that stays small for thousands of universes.
inline constexpr std::chrono::milliseconds HOLD_PASS_INTERVAL{250};
// How often the held universes' other sources are compared with the snapshot.
inline constexpr std::chrono::milliseconds HOLD_COMPARE_INTERVAL{500};

// What the window reads of the hold: the universes held, how each one's other sources
// compare with the snapshot, the priority, and how the passes keep time. Written by the
// hold thread, read by the user-interface thread; one short lock each way.
class HoldBoard {
 public:
  struct Timing {
    std::uint64_t passes = 0;
    std::uint64_t late_passes = 0;  // passes that ended after the next one was due
    std::chrono::nanoseconds longest_pass{0};
  };

  // A hold begins: its number, which its later calls give, so that a hold ending late
  // cannot clear or overwrite the one that followed it.
  std::uint64_t begin(std::span<const UniverseId> universes, std::uint8_t priority);
  void publish(std::uint64_t hold, std::span<const HoldComparison> comparisons);  // one per universe, in order
  void note_pass(std::uint64_t hold, std::chrono::nanoseconds took, bool late);
  void end(std::uint64_t hold);

  bool holding() const;
  HoldMarks marks() const;  // empty while nothing is held
  Timing timing() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t latest_ = 0;
  bool holding_ = false;
  HoldMarks marks_;
  Timing timing_;
};

// The stop of one hold: set by release, STOP or close, and a wait it wakes at once.
class HoldStop {
 public:
  void request();
  bool requested() const { return stop_.load(std::memory_order_acquire); }
  // Waits until `deadline` or a stop; true when no stop came.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// What the hold thread needs.
struct HoldContext {
  std::uint64_t hold = 0;  // the board's number for this hold
  std::shared_ptr<HoldStop> stop{};
  // This program's sACN source on the run's interface, shared with the output tools.
  std::shared_ptr<SacnSender> sender{};
  std::shared_ptr<HoldBoard> board{};
  // The senders of a universe as the monitor sees them now, this program's own included
  // (told apart by the sender's CID).
  std::function<std::vector<SourceView>(UniverseId)> sources_of{};
  // False once the run the hold belongs to has ended.
  std::function<bool()> run_current = [] { return true; };
};

// The hold thread: sends the snapshot's levels at `priority` every HOLD_PASS_INTERVAL until
// stopped, compares the other sources with it every HOLD_COMPARE_INTERVAL, then terminates
// every held universe (three Stream_Terminated packets each) and clears the board.
void _hold_loop(const HoldContext& context, const LevelSnapshot& snapshot, std::uint8_t priority);

// One hold at a time, on a thread of its own ("lv-hold") that this holder owns: it starts
// it, stops it, and joins it as it ends. The thread holds what it uses by shared ownership.
// The window's thread starts and releases; any thread may read board().
class SnapshotHolder {
 public:
  SnapshotHolder();
  // Releases the hold and waits for its thread, which terminates the universes first.
  ~SnapshotHolder();
  SnapshotHolder(const SnapshotHolder&) = delete;
  SnapshotHolder& operator=(const SnapshotHolder&) = delete;

  // Begins holding; a hold still running is released first.
  void start(HoldContext context, LevelSnapshot snapshot, std::uint8_t priority);
  // Ends the hold, if any: its thread terminates the universes and ends within one send.
  void release();
  // Waits for every hold's thread to end (after release or the end of its run).
  void join() { workers_.join_all(); }
  std::size_t threads_alive() const { return workers_.alive(); }
  const std::shared_ptr<HoldBoard>& board() const { return board_; }

 private:
  std::shared_ptr<HoldBoard> board_ = std::make_shared<HoldBoard>();
  std::shared_ptr<HoldStop> stop_;
  WorkerThreads workers_;
};

}  // namespace lumivane
