// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/thread_name.h"

namespace lumivane {

// A look-up run once on a thread of its own that nobody waits for. Name look-ups cannot
// be interrupted, and a silent name server blocks them for many seconds; the window must
// appear, and close, without waiting. The thread owns what it writes to (shared with this
// object), so dropping this object abandons the look-up safely; the thread is detached
// and ends with the look-up or with the process.
template <typename T>
class DetachedLookup {
 public:
  // Throws std::system_error when no thread can be started.
  explicit DetachedLookup(std::function<T()> lookup) : shared_(std::make_shared<Shared>()) {
    std::thread([shared = shared_, lookup = std::move(lookup)] {
      name_this_thread("lv-lookup");
      std::optional<T> value;
      try {
        value = lookup();
      } catch (...) {
        value = T{};  // a look-up that throws answers as one that found nothing
      }
      const std::lock_guard lock(shared->mutex);
      shared->value = std::move(value);
    }).detach();
  }

  // Nothing while the look-up runs.
  std::optional<T> result() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->value;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::optional<T> value;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace lumivane
