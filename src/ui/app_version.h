// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

// The version of this build, project(VERSION) in CMake: the one number the package, its
// changelog and manual page and the window's header tooltip all show.
inline constexpr const char* APP_VERSION = LUMIVANE_VERSION;

}  // namespace lumivane
