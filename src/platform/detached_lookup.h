// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumivane {

// Runs `lookup` once on a thread of its own, named lv-lookup, that nobody waits for: name
// look-ups cannot be interrupted, and a silent name server blocks them for many seconds.
// Whatever `lookup` writes to it must own (shared) so that nobody waits for it either.
// Throws std::system_error when no thread can be started.
void run_detached_lookup(std::function<void()> lookup);

// Called inside a catch: says on standard output that the look-up of `what` failed and why
// ("[System] Look-up of the link target 'show-pc' failed: ..."), so that a look-up that
// counts as finding nothing never does so without a word.
void report_lookup_failure(const std::string& what);

// A look-up's answer, run by run_detached_lookup: the window must appear, and close,
// without waiting for it. The thread owns what it writes to (shared with this object), so
// dropping this object abandons the look-up safely; the thread ends with the look-up or
// with the process.
template <typename T>
class DetachedLookup {
 public:
  // `what` names what is looked up, for the report of a failure. Throws std::system_error
  // when no thread can be started.
  DetachedLookup(std::string what, std::function<T()> lookup) : shared_(std::make_shared<Shared>()) {
    run_detached_lookup([shared = shared_, what = std::move(what), lookup = std::move(lookup)] {
      std::optional<T> value;
      try {
        value = lookup();
      } catch (...) {
        report_lookup_failure(what);
        value = T{};  // a look-up that throws answers as one that found nothing
      }
      const std::lock_guard lock(shared->mutex);
      shared->value = std::move(value);
    });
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
