// SPDX-License-Identifier: Apache-2.0
#include <windows.h>

#include <string>

#include "platform/thread_name.h"

namespace lumivane {

// SetThreadDescription came with Windows 10 (1607): looked up, not linked, so that the
// program still starts on a system without it.
void name_this_thread(const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDescription>(
                        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")))
                  : nullptr;
  }();
  if (!set_description) return;
  const std::string narrow(name);
  const std::wstring wide(narrow.begin(), narrow.end());  // thread names are ASCII
  set_description(::GetCurrentThread(), wide.c_str());  // a courtesy: failure changes nothing
}

}  // namespace lumivane
