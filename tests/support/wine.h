// SPDX-License-Identifier: Apache-2.0
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace lumivane::testing {

// True when the Windows build runs under wine, whose sockets are the Linux kernel's behind
// Windows' calls: a few answers differ from Windows' own, and the tests that read those
// say so and skip.
inline bool under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace lumivane::testing

#define SKIP_UNDER_WINE(why)                                        \
  do {                                                              \
    if (::lumivane::testing::under_wine()) GTEST_SKIP() << "under wine: " << why; \
  } while (0)
