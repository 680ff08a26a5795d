// SPDX-License-Identifier: Apache-2.0
#include "display/replay_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace lumivane {
namespace {

constexpr std::int64_t NS_PER_TENTH = 100'000'000;
constexpr std::int64_t TENTHS_PER_MINUTE = 600;
constexpr std::int64_t TENTHS_PER_HOUR = 36'000;
constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;

}  // namespace

const std::vector<ReplaySpeed>& replay_speeds() {
  static const std::vector<ReplaySpeed> speeds{{"0.25×", 0.25}, {"0.5×", 0.5},  {"1×", 1.0},
                                               {"2×", 2.0},     {"4×", 4.0},    {"8×", 8.0},
                                               {"As fast as possible", std::nullopt}};
  return speeds;
}

std::string replay_elapsed_text(std::int64_t ns) {
  const std::int64_t tenths = std::max<std::int64_t>(ns, 0) / NS_PER_TENTH;
  const auto hours = tenths / TENTHS_PER_HOUR;
  const auto minutes = tenths % TENTHS_PER_HOUR / TENTHS_PER_MINUTE;
  const auto seconds = tenths % TENTHS_PER_MINUTE / 10;
  const auto tenth = tenths % 10;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(tenth));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld.%lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds), static_cast<long long>(tenth));
  }
  return text;
}

std::string replay_position_text(std::int64_t position_ns, std::int64_t first_ns, std::int64_t last_ns) {
  return replay_elapsed_text(position_ns - first_ns) + " / " + replay_elapsed_text(last_ns - first_ns);
}

std::string capture_time_text(std::int64_t unix_ns) {
  const std::int64_t clamped = std::max<std::int64_t>(unix_ns, 0);
  const std::time_t seconds = static_cast<std::time_t>(clamped / NS_PER_SECOND);
  std::tm parts{};
  if (gmtime_r(&seconds, &parts) == nullptr) return "";
  char day[32];
  std::strftime(day, sizeof day, "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(day) + "." + std::to_string(clamped % NS_PER_SECOND / NS_PER_TENTH) + " UTC";
}

ReplayStateText replay_state_text(const ReplayState& state) {
  if (state.empty) return {"Play", false, "Nothing to play"};
  // While the file is read through, a click already steers what follows the read.
  const std::string button = state.playing ? "Pause" : "Play";
  if (state.scanning) return {button, true, state.playing ? "Reading…" : "Reading… (paused)"};
  const std::string at = replay_elapsed_text(state.position_ns - state.first_ns);
  if (state.playing) return {button, true, "Playing"};
  if (state.at_end) return {button, true, "Ended at " + at};
  return {button, true, "Paused at " + at};
}

int replay_slider_value(std::int64_t position_ns, std::int64_t first_ns, std::int64_t last_ns, int steps) {
  if (last_ns <= first_ns) return 0;
  const double part = static_cast<double>(std::clamp(position_ns, first_ns, last_ns) - first_ns) /
                      static_cast<double>(last_ns - first_ns);
  return static_cast<int>(part * steps + 0.5);
}

std::int64_t replay_slider_time(int value, std::int64_t first_ns, std::int64_t last_ns, int steps) {
  if (steps <= 0 || last_ns <= first_ns) return first_ns;
  const double part = static_cast<double>(std::clamp(value, 0, steps)) / steps;
  return first_ns + static_cast<std::int64_t>(part * static_cast<double>(last_ns - first_ns));
}

}  // namespace lumivane
