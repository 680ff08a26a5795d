// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumivane {

// Owns the engine's short-lived background threads (start workers, link, generator,
// blackout, highlight). Finished threads are joined as new ones start; the destructor
// joins the rest, so nothing a thread uses is destroyed while it can still run. Callers
// end the threads first (RunControl::close) so that the join is prompt.
class WorkerThreads {
 public:
  // A worker that ends by throwing ends alone; `on_failure` receives what it threw.
  explicit WorkerThreads(std::function<void(const std::string&)> on_failure = {});
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // `name` is what the system shows for the thread (see name_this_thread).
  void spawn(std::string name, std::function<void()> body);
  void join_all();
  std::size_t alive() const;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void reap_finished_locked();

  const std::function<void(const std::string&)> on_failure_;
  mutable std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace lumivane
