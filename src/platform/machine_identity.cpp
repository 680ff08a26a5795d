// SPDX-License-Identifier: Apache-2.0
#include "platform/machine_identity.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>

namespace lumivane {

std::string machine_identity() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path);
    std::string identity((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (identity.find_first_not_of(" \t\r\n") != std::string::npos) return identity;
  }
  return host_name();
}

std::string host_name() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return std::string(name.data());
}

}  // namespace lumivane
