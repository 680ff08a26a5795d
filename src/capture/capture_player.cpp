// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/thread_name.h"

namespace lumivane {
namespace {

constexpr double NS_PER_SECOND = 1e9;
// The longest a wait lasts before the player looks again, so that a clock that jumps (a
// suspended machine) never leaves it asleep long.
constexpr double LONGEST_WAIT_SECONDS = 0.25;

}  // namespace

std::variant<std::unique_ptr<CapturePlayer>, std::string> CapturePlayer::open(Setup setup) {
  auto opened = CaptureFileReader::open(setup.path, setup.ports);
  if (auto* refusal = std::get_if<std::string>(&opened)) return std::move(*refusal);
  auto player = std::unique_ptr<CapturePlayer>(
      new CapturePlayer(std::move(setup), std::get<std::unique_ptr<CaptureFileReader>>(std::move(opened))));
  if (player->setup_.start_at_once) player->start();
  return player;
}

void CapturePlayer::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { _replay_loop(); });
}

CapturePlayer::CapturePlayer(Setup setup, std::unique_ptr<CaptureFileReader> reader)
    : setup_(std::move(setup)), reader_(std::move(reader)) {}

CapturePlayer::~CapturePlayer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CapturePlayer::say(const std::string& line) const {
  if (setup_.report) setup_.report(line);
}

void CapturePlayer::play() {
  {
    const std::lock_guard lock(mutex_);
    if (!timeline_) {
      status_.playing = true;  // taken up when the scan ends
      return;
    }
    const double now = setup_.clock();
    if (status_.at_end) {
      seek_to_ = timeline_->first_ns();
      timeline_->seek(timeline_->first_ns(), now);
      status_.at_end = false;
    }
    timeline_->play(now);
  }
  changed_.notify_all();
}

void CapturePlayer::pause() {
  {
    const std::lock_guard lock(mutex_);
    if (timeline_) timeline_->pause(setup_.clock());
    status_.playing = false;
  }
  changed_.notify_all();
}

void CapturePlayer::set_speed(double speed) {
  {
    const std::lock_guard lock(mutex_);
    if (timeline_) timeline_->set_speed(speed, setup_.clock());
    status_.speed = std::isfinite(speed) ? std::clamp(speed, ReplayTimeline::MIN_SPEED, ReplayTimeline::MAX_SPEED) : 1.0;
  }
  changed_.notify_all();
}

void CapturePlayer::set_fastest(bool fastest) {
  {
    const std::lock_guard lock(mutex_);
    if (timeline_) timeline_->set_fastest(fastest, setup_.clock());
    status_.fastest = fastest;
  }
  changed_.notify_all();
}

void CapturePlayer::set_loop(bool loop) {
  {
    const std::lock_guard lock(mutex_);
    if (timeline_) timeline_->set_loop(loop);
    status_.looping = loop;
  }
  changed_.notify_all();
}

void CapturePlayer::seek(std::int64_t capture_ns) {
  {
    const std::lock_guard lock(mutex_);
    if (!timeline_) return;
    timeline_->seek(capture_ns, setup_.clock());
    seek_to_ = std::clamp(capture_ns, timeline_->first_ns(), timeline_->last_ns());
    status_.at_end = false;
  }
  changed_.notify_all();
}

PlayerStatus CapturePlayer::status() const {
  const std::lock_guard lock(mutex_);
  PlayerStatus status = status_;
  if (timeline_) {
    status.position_ns = timeline_->position(setup_.clock());
    status.playing = timeline_->playing();
  }
  return status;
}

double CapturePlayer::capture_seconds() const {
  const std::lock_guard lock(mutex_);
  if (!timeline_) return 0;
  return static_cast<double>(timeline_->position(setup_.clock()) - timeline_->first_ns()) / NS_PER_SECOND;
}

bool CapturePlayer::wait_locked(std::unique_lock<std::mutex>& lock, double seconds) {
  const double wait = std::clamp(seconds, 0.0, LONGEST_WAIT_SECONDS);
  changed_.wait_for(lock, std::chrono::duration<double>(wait));
  return !stopping_.load();
}

void CapturePlayer::_replay_loop() {
  name_this_thread("lv-replay");
  if (!scan() || stopping_.load()) return;
  if (!reopen()) return;
  play_through();
}

// Once through the file for its first and last time and what it holds; the damage, if
// any, is said here, where the operator learns how much of the file will play.
bool CapturePlayer::scan() {
  std::optional<std::int64_t> first;
  std::int64_t last = 0;
  std::uint64_t datagrams = 0;
  while (!stopping_.load()) {
    const auto datagram = read_next();
    if (!datagram) break;
    if (!first) first = datagram->time_ns;
    last = datagram->time_ns;
    ++datagrams;
  }
  if (stopping_.load()) return false;
  const std::lock_guard lock(mutex_);
  status_.scanning = false;
  status_.counts = reader_->counts();
  status_.damage = reader_->damage();
  status_.datagrams = datagrams;
  if (!first) {
    status_.empty = true;
    status_.playing = false;  // nothing will play
    say(setup_.path + " holds no Art-Net or sACN datagrams" +
        (status_.damage ? " before its damage: " + *status_.damage : std::string(".")));
    return false;
  }
  status_.first_ns = *first;
  status_.last_ns = std::max(*first, last);
  status_.position_ns = *first;
  timeline_.emplace(status_.first_ns, status_.last_ns);
  timeline_->set_loop(status_.looping);
  timeline_->set_speed(status_.speed, setup_.clock());
  timeline_->set_fastest(status_.fastest, setup_.clock());
  if (setup_.play_at_once || status_.playing) timeline_->play(setup_.clock());
  if (status_.damage) say(setup_.path + " is damaged: it plays up to where it " + *status_.damage);
  if (const std::uint64_t jumps = arrival_.jumps()) {
    say(setup_.path + "'s times go backwards or leap ahead at " + std::to_string(jumps) +
        (jumps == 1 ? " place" : " places") + ": it plays in the order it was recorded, each leap as " +
        std::to_string(ArrivalClock::LONGEST_GAP_NS / 1'000'000'000) + " s");
  }
  return true;
}

std::optional<CapturedDatagram> CapturePlayer::read_next() {
  auto datagram = reader_->next();
  if (datagram) datagram->time_ns = arrival_.next(datagram->time_ns);
  return datagram;
}

bool CapturePlayer::reopen() {
  next_.reset();
  auto opened = CaptureFileReader::open(setup_.path, setup_.ports);
  if (auto* refusal = std::get_if<std::string>(&opened)) {
    say("Replay stopped: " + *refusal);
    return false;
  }
  reader_ = std::get<std::unique_ptr<CaptureFileReader>>(std::move(opened));
  arrival_.restart();
  handed_ns_ = std::numeric_limits<std::int64_t>::min();
  return true;
}

void CapturePlayer::read_on_to(std::int64_t capture_ns) {
  if (handed_ns_ > capture_ns || (next_ && next_->time_ns > capture_ns)) {
    if (!reopen()) return;
  }
  if (!next_) next_ = read_next();
  while (next_ && next_->time_ns < capture_ns && !stopping_.load()) next_ = read_next();
}

void CapturePlayer::play_through() {
  std::unique_lock lock(mutex_);
  while (!stopping_.load()) {
    if (seek_to_) {
      const std::int64_t target = *std::exchange(seek_to_, std::nullopt);
      // Reading on to the target can take a while in a large file: the window may ask
      // for the status meanwhile, and a new seek replaces this one.
      lock.unlock();
      read_on_to(target);
      lock.lock();
      continue;
    }
    if (!next_) {
      lock.unlock();
      next_ = read_next();
      lock.lock();
      if (seek_to_) continue;
    }
    const double now = setup_.clock();
    if (!next_) {
      // The end of the file, or of what of it can be read.
      if (timeline_->at_end(now)) {
        lock.unlock();
        const bool reopened = reopen();
        lock.lock();
        if (!reopened) return;
        continue;
      }
      status_.at_end = true;
      while (status_.at_end && !seek_to_ && wait_locked(lock, LONGEST_WAIT_SECONDS)) {
      }
      continue;
    }
    const double due = timeline_->due_at(next_->time_ns);
    if (due > now) {
      wait_locked(lock, due - now);
      continue;
    }
    timeline_->reached(next_->time_ns);
    handed_ns_ = next_->time_ns;
    ++status_.handed_on;
    const CapturedDatagram datagram = *next_;
    lock.unlock();
    if (setup_.deliver) setup_.deliver(datagram);
    next_.reset();
    lock.lock();
  }
}

}  // namespace lumivane
