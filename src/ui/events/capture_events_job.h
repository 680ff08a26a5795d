// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "events/capture_events.h"

namespace lumivane {

// Finds a capture's events on a thread of its own ("lv-capture-events"), as fast as the
// file reads, and hands them to `done` on that thread (which posts them on). Ending the
// job stops the read at the next datagram and joins the thread.
class CaptureEventsJob {
 public:
  using Done = std::function<void(std::variant<CaptureEvents, std::string> result)>;
  CaptureEventsJob(std::string path, std::vector<std::uint16_t> ports, Done done);
  ~CaptureEventsJob();
  CaptureEventsJob(const CaptureEventsJob&) = delete;
  CaptureEventsJob& operator=(const CaptureEventsJob&) = delete;

 private:
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace lumivane
