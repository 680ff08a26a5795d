// SPDX-License-Identifier: Apache-2.0
#include "platform/diagnostics.h"

namespace lumivane {

// Windows has no signal for a closed pipe: the write fails, and the line is lost.
void ignore_broken_pipe() {}

}  // namespace lumivane
