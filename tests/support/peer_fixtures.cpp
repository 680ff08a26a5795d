// SPDX-License-Identifier: Apache-2.0
#include "support/peer_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumivane::testing {

std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<std::uint8_t> peer_packet(const std::string& name) {
  const char* folder = std::getenv("LUMIVANE_FIXTURES");
  const std::string path = std::string(folder ? folder : "tests/fixtures") + "/peer-packets.txt";
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string fixture, hex;
    std::size_t length = 0;
    fields >> fixture >> length >> hex;
    if (fixture != name) continue;
    auto bytes = from_hex(hex);
    EXPECT_EQ(bytes.size(), length) << "fixture " << name;
    return bytes;
  }
  ADD_FAILURE() << "no fixture " << name << " in " << path;
  return {};
}

}  // namespace lumivane::testing
