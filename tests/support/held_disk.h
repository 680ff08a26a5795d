// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "capture/capture_file.h"

namespace lumivane::testing {

// A disk whose first `held` flushes wait until the test lets them go (or half a minute),
// then succeed or answer the error it was given; later flushes go through at once.
class HeldDisk {
 public:
  explicit HeldDisk(int held = std::numeric_limits<int>::max()) : held_(held) {}

  FileSync sync() {
    return [this](int descriptor) {
      std::unique_lock lock(mutex_);
      const bool hold = ++flushes_ <= held_;
      changed_.notify_all();
      if (!hold) return sync_to_disk(descriptor);
      changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
      return error_ != 0 ? error_ : sync_to_disk(descriptor);
    };
  }
  bool wait_for_flushes(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return flushes_ >= count; });
  }
  void release(int error = 0) {
    const std::lock_guard lock(mutex_);
    released_ = true;
    error_ = error;
    changed_.notify_all();
  }
  bool released() {
    const std::lock_guard lock(mutex_);
    return released_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const int held_;
  int flushes_ = 0;
  bool released_ = false;
  int error_ = 0;
};

}  // namespace lumivane::testing
