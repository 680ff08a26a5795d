// SPDX-License-Identifier: Apache-2.0
#include "platform/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace lumivane {

void print_diagnostic(const std::string& line) {
  // One lock so that lines from several threads never interleave, and a flush so that
  // they show at once when standard output is a pipe.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::clearerr(stdout);  // a failed write leaves nothing behind for the next line
}

}  // namespace lumivane
