// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace lumivane {

// The times a replay plays a capture's datagrams at: in the order the file holds them,
// which is the order they arrived in, whatever their stamps say. The first keeps its stamp
// (brought within the first half of what nanoseconds can count, so that the times after it
// never overflow); each next one follows the one before by their stamps' difference, none
// when its stamp goes backwards, and LONGEST_GAP_NS when it leaps further (a clock set
// forward or back, a stamp at an extreme), so that the length and the positions shown
// stay those of the datagrams as they came. Plain logic.
class ArrivalClock {
 public:
  static constexpr std::int64_t LONGEST_GAP_NS = 5'000'000'000;

  // The time of the next datagram in the file, stamped `stamp_ns`.
  std::int64_t next(std::int64_t stamp_ns);
  // How many stamps went backwards or leapt: the replay says so once.
  std::uint64_t jumps() const { return jumps_; }
  // Back to the file's first datagram, for the next pass through it.
  void restart();

 private:
  bool started_ = false;
  std::int64_t stamp_ns_ = 0;  // of the datagram before
  std::int64_t time_ns_ = 0;   // ... and the time it plays at
  std::uint64_t jumps_ = 0;
};

// Where a replay stands in its capture, on an injected clock (seconds, as the monitor's
// clock gives them): playing or paused, at a speed, looping or not, moved by a slider.
// It maps the capture's time (nanoseconds, as the file stamps datagrams) to the clock and
// back, so that the replay thread knows when each datagram is due and the window where
// the replay stands. Plain logic; the caller serialises calls.
class ReplayTimeline {
 public:
  static constexpr double MIN_SPEED = 0.25;
  static constexpr double MAX_SPEED = 8.0;

  // A capture whose datagrams span first_ns to last_ns; paused at its start.
  ReplayTimeline(std::int64_t first_ns, std::int64_t last_ns);

  void play(double now);
  void pause(double now);
  // MIN_SPEED to MAX_SPEED times real time (a speed outside is brought within); the
  // position does not jump.
  void set_speed(double speed, double now);
  // As fast as the monitor takes the datagrams: every datagram is due at once.
  void set_fastest(bool fastest, double now);
  void set_loop(bool loop) { loop_ = loop; }
  // To a capture time (brought within the capture), keeping play or pause.
  void seek(std::int64_t capture_ns, double now);

  bool playing() const { return playing_; }
  bool fastest() const { return fastest_; }
  bool looping() const { return loop_; }
  double speed() const { return speed_; }
  std::int64_t first_ns() const { return first_ns_; }
  std::int64_t last_ns() const { return last_ns_; }

  // The capture time the replay has reached, within the capture. While playing as fast as
  // possible the replay thread, not the clock, says how far it got: see reached().
  std::int64_t position(double now) const;
  // When the datagram stamped capture_ns is due on the clock: now or earlier once its time
  // has come; never while paused (a very large value).
  double due_at(std::int64_t capture_ns) const;
  // The replay thread handed on every datagram up to capture_ns (for the fastest replay
  // and for a paced one that fell behind).
  void reached(std::int64_t capture_ns);
  // The capture's end is reached: without loop the replay pauses there; with loop it
  // starts again at the first datagram. Answers whether it goes on.
  bool at_end(double now);

 private:
  std::int64_t clamp(std::int64_t capture_ns) const;
  // Fixes the position at `now` as the new anchor, so speed or state can change.
  void anchor(double now);

  std::int64_t first_ns_;
  std::int64_t last_ns_;
  bool playing_ = false;
  bool fastest_ = false;
  bool loop_ = false;
  double speed_ = 1.0;
  // While playing: the capture time `anchor_capture_ns_` was at clock time `anchor_clock_`.
  std::int64_t anchor_capture_ns_;
  double anchor_clock_ = 0;
  std::int64_t reached_ns_;
};

}  // namespace lumivane
