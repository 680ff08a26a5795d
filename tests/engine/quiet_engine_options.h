// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "engine/lumivane_engine.h"

namespace lumivane::testing {

// Engine options that print nothing: a side run in a namespace reports by its answer, and
// its lines would only interleave with the test's own output.
inline EngineOptions quiet_engine_options() {
  EngineOptions options;
  options.diagnostics = [](const std::string&) {};
  options.receivers.artnet.diagnostics = options.diagnostics;
  options.receivers.sacn.diagnostics = options.diagnostics;
  return options;
}

}  // namespace lumivane::testing
