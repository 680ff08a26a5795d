// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

// Windows: the program is built as one with a window, which has no console of its own (else
// Windows would open one beside the window); started from a terminal, what it prints on
// standard output and error (the command line's answers, --events, the diagnostic lines)
// goes to that terminal's console, unless it was sent elsewhere. Other systems: nothing to do.
#ifdef _WIN32
void use_parent_console();
#else
inline void use_parent_console() {}
#endif

}  // namespace lumivane
