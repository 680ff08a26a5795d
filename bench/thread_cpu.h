// SPDX-License-Identifier: Apache-2.0
#pragma once

// The CPU time a thread has used, read by that thread or by another while it lives: POSIX
// thread CPU clocks, or on Windows GetThreadTimes on a handle of the thread (MinGW's
// threads have no per-thread clock another thread can read).
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

namespace lumivane::bench {

#ifdef _WIN32
using ThreadCpuClock = HANDLE;

// Held for the life of the benchmark: a handful, never closed.
inline ThreadCpuClock this_threads_cpu_clock() {
  HANDLE thread = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread,
                    THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0);
  return thread;
}

inline double cpu_seconds(ThreadCpuClock thread) {
  FILETIME created, ended, kernel, user;
  if (!::GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
}

inline double thread_cpu_seconds() {
  static thread_local const ThreadCpuClock own = this_threads_cpu_clock();
  return cpu_seconds(own);
}
#else
using ThreadCpuClock = clockid_t;

inline ThreadCpuClock this_threads_cpu_clock() {
  clockid_t clock{};
  pthread_getcpuclockid(pthread_self(), &clock);
  return clock;
}

inline double cpu_seconds(ThreadCpuClock clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double thread_cpu_seconds() { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); }
#endif

}  // namespace lumivane::bench
