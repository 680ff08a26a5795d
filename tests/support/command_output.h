// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lumivane::testing {

// What a shell command writes on standard output (empty when it cannot start), for the
// tests that ask an outside tool such as tshark.
std::string output_of(const std::string& command);
// The same without the line breaks at its end: a path, a process id.
std::string line_of(const std::string& command);

}  // namespace lumivane::testing
