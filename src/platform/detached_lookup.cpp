// SPDX-License-Identifier: Apache-2.0
#include "platform/detached_lookup.h"

#include <exception>
#include <thread>

#include "platform/diagnostics.h"
#include "platform/thread_name.h"

namespace lumivane {

void run_detached_lookup(std::function<void()> lookup) {
  std::thread([lookup = std::move(lookup)] {
    name_this_thread("lv-lookup");
    lookup();
  }).detach();
}

void report_lookup_failure(const std::string& what) {
  std::string reason = "unknown failure";
  try {
    throw;
  } catch (const std::exception& failure) {
    reason = failure.what();
  } catch (...) {
  }
  print_diagnostic("[System] Look-up of " + what + " failed: " + reason + "; it counts as finding nothing");
}

}  // namespace lumivane
