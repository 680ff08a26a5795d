// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace lumivane {

// What the status line beside START knows of the run: where it listens and what it hears.
struct RunStatusFacts {
  enum class Mode { Stopped, Starting, Listening, NotListening, Replaying };
  Mode mode = Mode::Stopped;
  std::string protocol;          // "Art-Net" or "sACN"
  std::string address;           // as chosen under "My IP:"
  std::uint16_t port = 0;
  std::uint64_t datagrams = 0;   // since START, refused ones included
  std::uint64_t recent = 0;      // of them, within the last `recent_seconds`
  int recent_seconds = 0;
  bool poll_answered_due = false;  // Art-Net: the first poll has had its time for replies
  std::size_t nodes = 0;           // Art-Net nodes answering polls
  std::optional<std::uint64_t> system_drops;  // datagrams the system dropped, where it says
  bool system_drops_rising = false;  // they rose within the last `recent_seconds`: their own line says so
};

// "Listening on 0.0.0.0:6454 (Art-Net) — nothing received yet · no node answered the poll",
// "Listening on 10.0.0.5:5568 (sACN) — 1320 datagrams in the last 5 s", "Stopped: press
// START to listen".
std::string run_status_text(const RunStatusFacts& facts);

// The line beside the status while the system's drops rise: "the system dropped 17
// datagrams: receive buffer full", the run's count so far.
std::string system_drops_text(std::uint64_t dropped);

// How many of a running count came within the last few seconds, from samples taken about
// once a second: the oldest sample kept is the last one at least `seconds` old.
class RecentCount {
 public:
  explicit RecentCount(int seconds) : seconds_(seconds) {}
  void add(double now, std::uint64_t total);
  void clear() { samples_.clear(); }
  std::uint64_t recent() const;
  int seconds() const { return seconds_; }

 private:
  struct Sample {
    double at;
    std::uint64_t total;
  };
  int seconds_;
  std::deque<Sample> samples_;
};

}  // namespace lumivane
