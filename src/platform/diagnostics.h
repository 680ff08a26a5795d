// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

namespace lumivane {

// Where diagnostic lines go: standard output, one whole line per call, never the window.
using DiagnosticSink = std::function<void(const std::string& line)>;

void print_diagnostic(const std::string& line);

}  // namespace lumivane
