// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// One entry of the replay's speed list: a factor of real time, or as fast as possible.
struct ReplaySpeed {
  std::string text;
  std::optional<double> factor;  // nothing: as fast as the monitor takes the datagrams
};
// 0.25× to 8× and "As fast as possible"; 1× is REPLAY_SPEED_REAL_TIME.
const std::vector<ReplaySpeed>& replay_speeds();
inline constexpr int REPLAY_SPEED_REAL_TIME = 2;

// "12:03.4" (minutes and seconds with a tenth) or "1:02:03.4" from an hour on.
std::string replay_elapsed_text(std::int64_t ns);
// Where the replay stands and how long the capture is: "00:12.3 / 01:05.0".
std::string replay_position_text(std::int64_t position_ns, std::int64_t first_ns, std::int64_t last_ns);
// The time of day the capture held at that point, in UTC: "2026-12-16 03:15:37.1 UTC".
std::string capture_time_text(std::int64_t unix_ns);

// What the play button and the state beside it say: the button names what a click does,
// and only while there is something to play may it be clicked.
struct ReplayState {
  bool scanning = false;
  bool empty = false;
  bool playing = false;
  bool at_end = false;
  std::int64_t position_ns = 0;
  std::int64_t first_ns = 0;
};
struct ReplayStateText {
  std::string button;  // "Play" or "Pause"
  bool button_enabled = false;
  std::string state;   // "Playing", "Paused at 00:12.3", "Ended at 01:05.0", "Reading…"
};
ReplayStateText replay_state_text(const ReplayState& state);

// The slider's position, 0 to `steps`, for a capture time, and back.
int replay_slider_value(std::int64_t position_ns, std::int64_t first_ns, std::int64_t last_ns, int steps);
std::int64_t replay_slider_time(int value, std::int64_t first_ns, std::int64_t last_ns, int steps);

}  // namespace lumivane
