// SPDX-License-Identifier: Apache-2.0
#include <windows.h>

#include <vector>

#include "platform/resource_path.h"

namespace lumivane {

std::filesystem::path executable_path() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length));
    name.resize(name.size() * 2);  // cut short: a longer path
  }
}

}  // namespace lumivane
