// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

// The maker's contact page, set when the program is built.
inline constexpr const char* LINK_URL = LUMIVANE_LINK_URL;

}  // namespace lumivane
