// SPDX-License-Identifier: Apache-2.0
#include "engine/worker_threads.h"

#include <exception>

#include "platform/thread_name.h"

namespace lumivane {

WorkerThreads::WorkerThreads(std::function<void(const std::string&)> on_failure)
    : on_failure_(std::move(on_failure)) {}

WorkerThreads::~WorkerThreads() { join_all(); }

void WorkerThreads::spawn(std::string name, std::function<void()> body) {
  const std::lock_guard lock(mutex_);
  reap_finished_locked();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back(
      {std::thread([name = std::move(name), body = std::move(body), finished, report = on_failure_] {
         name_this_thread(name.c_str());
         try {
           body();
         } catch (const std::exception& error) {
           if (report) report(error.what());
         } catch (...) {
           if (report) report("unknown exception");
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
