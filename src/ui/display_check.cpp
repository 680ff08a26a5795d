// SPDX-License-Identifier: Apache-2.0
#include "ui/display_check.h"

#include <cstdlib>

#ifndef _WIN32
#include <xcb/xcb.h>
#endif

namespace lumivane {

#ifndef _WIN32
namespace {

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace
#endif

std::optional<std::string> display_problem() {
#ifdef _WIN32
  return std::nullopt;  // a Windows program always has its desktop
#else
  if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return std::nullopt;
  if (!set("DISPLAY")) return "none is set (DISPLAY)";
  const std::string display = std::getenv("DISPLAY");
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool refused = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);  // also frees a connection that failed
  if (refused) return "the display " + display + " (DISPLAY) does not answer or does not let this user in";
  return std::nullopt;
#endif
}

std::string no_display_message(const std::string& problem) {
  return "Lumivane needs a display: " + problem +
         ". Start it from a desktop session, or on a machine without one under Xvfb: xvfb-run -a lumivane\n";
}

}  // namespace lumivane
