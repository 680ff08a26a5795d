// SPDX-License-Identifier: Apache-2.0
#include "engine/worker_threads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivane {
namespace {

using ::testing::UnorderedElementsAre;

// Two workers throw and one does not, which shows that an exception stays inside its own thread
// and reaches the callback as text.
TEST(WorkerThreads, AWorkerThatThrowsEndsAloneAndSaysWhat) {
  std::mutex mutex;
  std::vector<std::string> reports;
  std::atomic<bool> other_ran{false};
  WorkerThreads workers([&](const std::string& what) {
    const std::lock_guard lock(mutex);
    reports.push_back(what);
  });
  workers.spawn("test", [] { throw std::runtime_error("socket gone"); });
  // An int carries no what(), so the report is a fixed text.
  workers.spawn("test", [] { throw 42; });
  workers.spawn("test", [&] { other_ran = true; });
  // The join comes first, so the checks below can read the reports without the mutex.
  workers.join_all();

  EXPECT_TRUE(other_ran);
  EXPECT_EQ(workers.alive(), 0u);
  EXPECT_THAT(reports, UnorderedElementsAre("socket gone", "unknown exception"));
}

}  // namespace
}  // namespace lumivane
