// SPDX-License-Identifier: Apache-2.0
#include <csignal>

#include "platform/diagnostics.h"

namespace lumivane {

void ignore_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace lumivane
