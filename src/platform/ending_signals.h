// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// SIGTERM (logout, shutdown, kill), SIGHUP (the terminal went away) and SIGINT (Ctrl+C),
// caught so that the program can end as closing its window does. The handler only writes
// the signal's number to a pipe (a self-pipe: the one thing a handler may safely do), and
// the window's thread reads it there. A second of these signals within
// SECOND_SIGNAL_SECONDS of the one before ends the program at once, by that signal, for an
// operator who does not want to wait for a file to be saved.
class EndingSignals {
 public:
  static constexpr int SECOND_SIGNAL_SECONDS = 5;

  // Installs the handlers, once per process: the descriptor to watch for reading, or why
  // the pipe cannot be made.
  static std::optional<int> install(std::string* why = nullptr);
  // The signals that arrived since the last call, read from `descriptor` without waiting.
  static std::vector<int> take(int descriptor);
};

// "SIGTERM", "SIGHUP", "SIGINT", else "signal N".
std::string signal_name(int signal);

}  // namespace lumivane
