// SPDX-License-Identifier: Apache-2.0
#include "engine/run_recording.h"

#include <chrono>
#include <cmath>

namespace lumivane {

namespace {

// The section header's application, which Wireshark shows in the capture's properties.
constexpr const char* APPLICATION = "Lumivane";

}  // namespace

std::int64_t system_time_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t RecordingClock::wall_ns(double monotonic_seconds) const {
  return wall_origin_ns + std::llround((monotonic_seconds - monotonic_origin) * 1e9);
}

std::variant<std::unique_ptr<RunRecording>, std::string> RunRecording::start(const std::string& path,
                                                                             RecordingClock clock, FileSync sync) {
  auto created = CaptureFile::create(path, std::move(sync));
  if (auto* why = std::get_if<std::string>(&created)) return std::move(*why);
  auto recorder = std::make_shared<CaptureRecorder>(std::get<std::unique_ptr<CaptureFile>>(std::move(created)),
                                                    APPLICATION);
  return std::unique_ptr<RunRecording>(new RunRecording(path, clock, std::move(recorder)));
}

DatagramTap RunRecording::tap() const {
  return [recorder = recorder_, clock = clock_](const Datagram& datagram) {
    recorder->record({.time_ns = clock.wall_ns(datagram.received_at),
                      .endpoints = {host_order(datagram.source.address), host_order(datagram.destination.address),
                                    datagram.source.port, datagram.destination.port},
                      .payload = datagram.bytes});
  };
}

RecordingProgress RunRecording::progress(double monotonic_now) const {
  return {path_, monotonic_now - clock_.monotonic_origin, recorder_->status()};
}

RecordingResult RunRecording::finish() { return recorder_->finish(); }

}  // namespace lumivane
