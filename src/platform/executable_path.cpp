// SPDX-License-Identifier: Apache-2.0
#include "platform/resource_path.h"

namespace lumivane {

std::filesystem::path executable_path() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : executable;
}

}  // namespace lumivane
