// SPDX-License-Identifier: Apache-2.0
#include "monitor/worker_threads.h"

namespace lumivane {

WorkerThreads::~WorkerThreads() { join_all(); }

void WorkerThreads::spawn(std::function<void()> body) {
  const std::lock_guard lock(mutex_);
  reap_finished_locked();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([body = std::move(body), finished] {
                        try {
                          body();
                        } catch (...) {
                          // A worker's failure ends that worker only.
                        }
                        finished->store(true, std::memory_order_release);
                      }),
                      finished});
}

void WorkerThreads::join_all() {
  std::list<Worker> all;
  {
    const std::lock_guard lock(mutex_);
    all.swap(workers_);
  }
  for (auto& worker : all) worker.thread.join();
}

std::size_t WorkerThreads::alive() const {
  const std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& worker : workers_) count += worker.finished->load(std::memory_order_acquire) ? 0 : 1;
  return count;
}

void WorkerThreads::reap_finished_locked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished->load(std::memory_order_acquire)) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lumivane
