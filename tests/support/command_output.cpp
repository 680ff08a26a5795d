// SPDX-License-Identifier: Apache-2.0
#include "support/command_output.h"

#include <array>
#include <cstdio>

namespace lumivane::testing {

std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> chunk;
  while (const auto got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  ::pclose(pipe);
  return output;
}

std::string line_of(const std::string& command) {
  std::string line = output_of(command);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace lumivane::testing
