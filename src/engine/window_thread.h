// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

class HostChannel;
class LumivaneEngine;

// The window's thread, as a value only that thread holds. The engine keeps one for the
// calls the window makes, and its host channel hands one to every task it runs there;
// no worker thread is given one. A member that only the window's thread may call takes
// it, so a call from anywhere else does not compile.
class WindowThread {
 public:
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

 private:
  WindowThread() = default;
  friend class HostChannel;
  friend class LumivaneEngine;
};

}  // namespace lumivane
