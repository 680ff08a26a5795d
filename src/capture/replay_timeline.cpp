// SPDX-License-Identifier: Apache-2.0
#include "capture/replay_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivane {
namespace {

constexpr double NS_PER_SECOND = 1e9;

constexpr std::int64_t LATEST_ORIGIN_NS = std::numeric_limits<std::int64_t>::max() / 2;

}  // namespace

std::int64_t ArrivalClock::next(std::int64_t stamp_ns) {
  if (!started_) {
    started_ = true;
    stamp_ns_ = stamp_ns;
    time_ns_ = std::clamp<std::int64_t>(stamp_ns, 0, LATEST_ORIGIN_NS);
    return time_ns_;
  }
  // The difference as unsigned: two stamps far apart overflow a signed one.
  const bool backwards = stamp_ns < stamp_ns_;
  const std::uint64_t gap = backwards ? 0 : static_cast<std::uint64_t>(stamp_ns) - static_cast<std::uint64_t>(stamp_ns_);
  const bool leap = gap > static_cast<std::uint64_t>(LONGEST_GAP_NS);
  if (backwards || leap) ++jumps_;
  stamp_ns_ = stamp_ns;
  const std::int64_t step = leap ? LONGEST_GAP_NS : static_cast<std::int64_t>(gap);
  time_ns_ = step > std::numeric_limits<std::int64_t>::max() - time_ns_ ? std::numeric_limits<std::int64_t>::max()
                                                                         : time_ns_ + step;
  return time_ns_;
}

void ArrivalClock::restart() { *this = ArrivalClock(); }

ReplayTimeline::ReplayTimeline(std::int64_t first_ns, std::int64_t last_ns)
    : first_ns_(first_ns),
      last_ns_(std::max(first_ns, last_ns)),
      anchor_capture_ns_(first_ns),
      reached_ns_(first_ns) {}

std::int64_t ReplayTimeline::clamp(std::int64_t capture_ns) const { return std::clamp(capture_ns, first_ns_, last_ns_); }

std::int64_t ReplayTimeline::position(double now) const {
  if (!playing_ || fastest_) return clamp(std::max(anchor_capture_ns_, reached_ns_));
  const double elapsed = std::max(0.0, now - anchor_clock_) * speed_ * NS_PER_SECOND;
  return clamp(anchor_capture_ns_ + static_cast<std::int64_t>(std::llround(elapsed)));
}

void ReplayTimeline::anchor(double now) {
  anchor_capture_ns_ = position(now);
  anchor_clock_ = now;
}

void ReplayTimeline::play(double now) {
  if (playing_) return;
  anchor_clock_ = now;
  playing_ = true;
}

void ReplayTimeline::pause(double now) {
  if (!playing_) return;
  anchor(now);
  playing_ = false;
}

void ReplayTimeline::set_speed(double speed, double now) {
  anchor(now);
  speed_ = std::isfinite(speed) ? std::clamp(speed, MIN_SPEED, MAX_SPEED) : 1.0;
}

void ReplayTimeline::set_fastest(bool fastest, double now) {
  anchor(now);
  fastest_ = fastest;
}

void ReplayTimeline::seek(std::int64_t capture_ns, double now) {
  anchor_capture_ns_ = clamp(capture_ns);
  reached_ns_ = anchor_capture_ns_;
  anchor_clock_ = now;
}

double ReplayTimeline::due_at(std::int64_t capture_ns) const {
  if (!playing_) return std::numeric_limits<double>::infinity();
  if (fastest_) return -std::numeric_limits<double>::infinity();
  return anchor_clock_ + static_cast<double>(capture_ns - anchor_capture_ns_) / (speed_ * NS_PER_SECOND);
}

void ReplayTimeline::reached(std::int64_t capture_ns) { reached_ns_ = std::max(reached_ns_, clamp(capture_ns)); }

bool ReplayTimeline::at_end(double now) {
  if (loop_) {
    seek(first_ns_, now);
    return true;
  }
  reached(last_ns_);
  anchor_capture_ns_ = last_ns_;
  anchor_clock_ = now;
  playing_ = false;
  return false;
}

}  // namespace lumivane
