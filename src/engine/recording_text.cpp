// SPDX-License-Identifier: Apache-2.0
#include "engine/recording_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace lumivane {

std::string size_text(std::uint64_t bytes) {
  constexpr std::array<const char*, 4> UNITS{"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < UNITS.size()) {
    value /= 1024;
    ++unit;
  }
  // Three figures, as "1.50", "64.0" and "512": steady enough to read while it grows.
  const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, UNITS[unit]);
  return text;
}

std::string duration_text(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

namespace {

std::string datagrams_text(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " datagram" : " datagrams");
}

}  // namespace

std::string recording_progress_text(const RecordingProgress& progress) {
  std::string text = duration_text(progress.seconds) + "  " + size_text(progress.status.file_bytes) + "  " +
                     datagrams_text(progress.status.datagrams);
  if (progress.status.dropped > 0) text += ", " + std::to_string(progress.status.dropped) + " dropped";
  return text;
}

std::string recording_outcome_text(const RecordingResult& result, const std::string& path) {
  const RecordingStatus& status = result.status;
  if (!result.saved_as) {
    return "Recording not saved: " + result.failure.value_or("Cannot save " + path);
  }
  const std::string& saved = *result.saved_as;
  if (result.failure) {
    // The disk refused (full, or a size limit): the file holds what was written whole before.
    return "Recording stopped: " + *result.failure + ". " + saved + " keeps the " +
           datagrams_text(status.datagrams) + " recorded before; " + std::to_string(status.dropped) +
           " not recorded.";
  }
  std::string text =
      "Recording saved: " + saved + " (" + datagrams_text(status.datagrams) + ", " + size_text(status.file_bytes) + ")";
  if (saved != path) text += ", as " + path + " was taken meanwhile";
  if (status.dropped > 0) {
    text += "; " + std::to_string(status.dropped) + " not recorded because the disk fell behind";
  }
  return text + ".";
}

std::string recording_refused_text(const std::string& why) { return "Recording not started: " + why + "."; }

std::vector<std::string> interrupted_recordings_text(const InterruptedRecordings& found) {
  std::vector<std::string> lines;
  for (const RecoveredRecording& file : found.recovered) {
    std::string line = "Recovered an interrupted recording: " + file.path + ", " + std::to_string(file.datagrams) +
                       (file.datagrams == 1 ? " datagram" : " datagrams");
    if (file.cut_bytes > 0) line += " (its torn end of " + size_text(file.cut_bytes) + " cut off)";
    lines.push_back(std::move(line));
  }
  for (const std::string& path : found.removed) {
    lines.push_back("Removed an interrupted recording that held nothing: " + path);
  }
  for (const std::string& problem : found.problems) lines.push_back("Interrupted recording not recovered: " + problem);
  return lines;
}

}  // namespace lumivane
