// SPDX-License-Identifier: Apache-2.0
#include "ui/events/capture_events_job.h"

#include "platform/thread_name.h"

namespace lumivane {

// Runs a capture's event search on its own thread: the reader hands its datagrams one at a time to
// the event finder, and the callback receives either a refusal text or the events found.
CaptureEventsJob::CaptureEventsJob(std::string path, std::vector<std::uint16_t> ports, Done done) {
  thread_ = std::thread([stop = stop_, path = std::move(path), ports = std::move(ports), done = std::move(done)] {
    name_this_thread("lv-capture-events");
    auto opened = CaptureFileReader::open(path, ports);
    if (auto* refusal = std::get_if<std::string>(&opened)) {
      done(*refusal);
      return;
    }
    auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
    CaptureEvents events = events_of_datagrams(
        [&]() -> std::optional<CapturedDatagram> {
          if (stop->load(std::memory_order_relaxed)) return std::nullopt;
          return reader.next();
        },
        ports);
    events.damage = reader.damage();
    if (!stop->load()) done(std::move(events));
  });
}

CaptureEventsJob::~CaptureEventsJob() {
  stop_->store(true);
  // The join also waits for a running callback, so the callback must not destroy the job.
  thread_.join();
}

}  // namespace lumivane
