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

// The slider's position, 0 to `steps`, for a capture time, and back.
int replay_slider_value(std::int64_t position_ns, std::int64_t first_ns, std::int64_t last_ns, int steps);
std::int64_t replay_slider_time(int value, std::int64_t first_ns, std::int64_t last_ns, int steps);

}  // namespace lumivane
