// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace lumivane::testing {

// What a leak of descriptors, threads or memory shows as, read from /proc for this process.
struct ProcessCounters {
  std::size_t open_fds = 0;
  std::size_t threads = 0;
  std::uint64_t rss_bytes = 0;

  static ProcessCounters now() {
    ProcessCounters counters;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++counters.open_fds;
    // The iterator held one descriptor of its own while counting.
    if (counters.open_fds > 0) --counters.open_fds;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
      ++counters.threads;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size_pages = 0;
    std::uint64_t resident_pages = 0;
    statm >> size_pages >> resident_pages;
    counters.rss_bytes = resident_pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return counters;
  }
};

}  // namespace lumivane::testing
