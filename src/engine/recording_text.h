// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_recorder.h"
#include "capture/interrupted_recordings.h"
#include "engine/run_recording.h"

namespace lumivane {

// "812 B", "64.0 KiB", "1.5 MiB", "2.25 GiB": a file's size in three figures.
std::string size_text(std::uint64_t bytes);
// "0:00:07", "12:34:56": a duration in whole seconds.
std::string duration_text(double seconds);
// What the window shows while recording: "0:01:23  1.5 MiB  45678 datagrams", with
// ", 12 dropped" when the disk fell behind.
std::string recording_progress_text(const RecordingProgress& progress);
// The one line said when a recording ends: where it was saved and what it holds, or why it
// stopped early or was not saved.
std::string recording_outcome_text(const RecordingResult& result, const std::string& path);
// The line said when a recording cannot start.
std::string recording_refused_text(const std::string& why);
// The lines said of what a look for interrupted recordings found, one per file.
std::vector<std::string> interrupted_recordings_text(const InterruptedRecordings& found);

}  // namespace lumivane
