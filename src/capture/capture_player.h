// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "capture/capture_file_reader.h"
#include "capture/replay_timeline.h"
#include "core/clock.h"

namespace lumivane {

// Where a replay stands, for the window.
struct PlayerStatus {
  bool scanning = true;           // still reading the file once through for its length
  bool empty = false;             // no Art-Net or sACN datagram in it
  std::int64_t first_ns = 0;      // the capture's first and last datagram (Unix epoch)
  std::int64_t last_ns = 0;
  std::int64_t position_ns = 0;   // how far the replay has reached
  bool playing = false;
  bool fastest = false;
  bool looping = false;
  double speed = 1.0;
  bool at_end = false;            // reached the end and paused there
  std::uint64_t datagrams = 0;    // in the capture (up to any damage)
  std::uint64_t handed_on = 0;    // since the player opened, every pass and loop counted
  CaptureReadCounts counts;       // of the read through the whole file
  std::optional<std::string> damage;  // where the file stopped being readable
};

// Plays the Art-Net and sACN datagrams of a capture file, on a thread of its own
// ("lv-replay"), to a callback at the capture's pace on a ReplayTimeline: play, pause, a
// speed, as fast as the callback takes them, loop, seek. The file is read as a stream,
// first once through for its first and last time, then as it plays: memory stays the same
// whatever its size. A seek forward reads on; a seek back reads again from the start. A
// damaged file plays up to the damage.
class CapturePlayer {
 public:
  using Deliver = std::function<void(const CapturedDatagram&)>;

  struct Setup {
    std::string path;
    std::vector<std::uint16_t> ports = CaptureFileReader::lighting_ports();
    Deliver deliver;                        // on the player's thread, one datagram at a time
    std::function<void(const std::string&)> report;  // lines for the operator: damage, the end
    SecondsClock clock = steady_seconds;    // the real time the pace follows
    bool play_at_once = true;
    // False: the thread waits for start(), so that whoever opened the player can say what
    // starts before the player says what it finds in the file.
    bool start_at_once = true;
  };

  // The player, its thread started (unless the setup says otherwise), or in words why the
  // file cannot be read as a capture.
  static std::variant<std::unique_ptr<CapturePlayer>, std::string> open(Setup setup);
  // Starts the thread of a player opened without; once, later calls do nothing.
  void start();
  // Stops the thread (it is woken from any wait) and joins it.
  ~CapturePlayer();
  CapturePlayer(const CapturePlayer&) = delete;
  CapturePlayer& operator=(const CapturePlayer&) = delete;

  // Any thread. Play from the end starts again at the first datagram.
  void play();
  void pause();
  void set_speed(double speed);
  void set_fastest(bool fastest);
  void set_loop(bool loop);
  // To a capture time (Unix epoch nanoseconds), keeping play or pause.
  void seek(std::int64_t capture_ns);

  PlayerStatus status() const;
  // Seconds of capture time the replay has reached since its first datagram: the monitor's
  // clock while it replays. 0 until the file has been read through once.
  double capture_seconds() const;
  const std::string& path() const { return setup_.path; }

 private:
  CapturePlayer(Setup setup, std::unique_ptr<CaptureFileReader> reader);
  void _replay_loop();
  bool scan();
  void play_through();
  // Opens the file again at its start; false when it cannot be (then said).
  bool reopen();
  // The reader's next datagram, its time the one it plays at (ArrivalClock).
  std::optional<CapturedDatagram> read_next();
  // Reads on to the first datagram at or after `capture_ns`, keeping it as the next one.
  void read_on_to(std::int64_t capture_ns);
  // Waits for a change from the window, or `seconds` at most; false once stopping.
  bool wait_locked(std::unique_lock<std::mutex>& lock, double seconds);
  void say(const std::string& line) const;

  const Setup setup_;
  std::unique_ptr<CaptureFileReader> reader_;  // the player's thread only, once started
  std::optional<CapturedDatagram> next_;       // read, not yet handed on (views reader_'s buffer)
  ArrivalClock arrival_;                       // the player's thread only: reader_'s times

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stopping_{false};
  std::optional<ReplayTimeline> timeline_;  // from the end of the scan on
  PlayerStatus status_;
  std::optional<std::int64_t> seek_to_;    // asked for, not yet carried out
  std::int64_t handed_ns_ = 0;             // the time of the latest datagram handed on

  std::thread thread_;
};

}  // namespace lumivane
