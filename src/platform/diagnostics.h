// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

namespace lumivane {

// Where diagnostic lines go: standard output, one whole line per call, never the window.
using DiagnosticSink = std::function<void(const std::string& line)>;

void print_diagnostic(const std::string& line);

// Called once at start-up, before any thread starts. A reader that went away (output piped
// into `head`) would otherwise end the program with SIGPIPE at the next line; diagnostic
// lines are a courtesy, so writing them never may. With the signal ignored the write fails
// with EPIPE instead, which print_diagnostic drops.
void ignore_broken_pipe();

}  // namespace lumivane
