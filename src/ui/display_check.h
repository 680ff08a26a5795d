// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

namespace lumivane {

// Why the window cannot open, or nothing when it can (as far as can be told before Qt
// starts). Without a display Qt would abort with its platform plugin message and exit 134;
// an X display that is set but refuses us (sudo from a desktop, a stale SSH forwarding) ends
// the same way. The X display is asked once, with its authorisation, as Qt would ask it.
// A platform named in QT_QPA_PLATFORM or a Wayland display is left to Qt.
std::optional<std::string> display_problem();

// The line printed for it, with what to do instead.
std::string no_display_message(const std::string& problem);

}  // namespace lumivane
