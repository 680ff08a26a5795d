// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "capture/capture_recorder.h"
#include "network/datagram_pump.h"

namespace lumivane {

// Nanoseconds since the Unix epoch, injected so that recorded times can be tested exactly.
using WallClockNs = std::function<std::int64_t()>;
std::int64_t system_time_ns();

// Turns the monotonic seconds the receive thread stamps into the wall-clock time a capture
// file holds. Both clocks are read once, when the recording starts: the file's times then
// keep the spacing the datagrams arrived with, whatever the wall clock does meanwhile.
struct RecordingClock {
  double monotonic_origin = 0;
  std::int64_t wall_origin_ns = 0;
  std::int64_t wall_ns(double monotonic_seconds) const;
};

// What a recording under way holds so far, and since when it runs.
struct RecordingProgress {
  std::string path;
  double seconds = 0;  // since the recording started
  RecordingStatus status;
};

// One run's recording: the file, the writer thread, and the tap a receiver shows its
// datagrams to. The tap holds the recorder, so that a receive thread that has not yet
// dropped the tap still writes into a living recorder (which then counts the datagram as
// dropped once finished).
class RunRecording {
 public:
  // The recording, writing already, or in words why the file cannot be made.
  static std::variant<std::unique_ptr<RunRecording>, std::string> start(const std::string& path,
                                                                        RecordingClock clock,
                                                                        FileSync sync = sync_to_disk);

  DatagramTap tap() const;
  RecordingProgress progress(double monotonic_now) const;
  // Writes what waits and saves the file on the recording's own thread, which then calls
  // `saved` there; once only.
  void finish_in_background(CaptureRecorder::Saved saved) { recorder_->finish_in_background(std::move(saved)); }
  // Writes what waits and saves the file, waiting for it; later calls answer the same.
  RecordingResult finish();
  const std::string& path() const { return path_; }

 private:
  RunRecording(std::string path, RecordingClock clock, std::shared_ptr<CaptureRecorder> recorder)
      : path_(std::move(path)), clock_(clock), recorder_(std::move(recorder)) {}

  std::string path_;
  RecordingClock clock_;
  std::shared_ptr<CaptureRecorder> recorder_;
};

}  // namespace lumivane
