// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

// Names the calling thread as `top -H`, `ps -L` and debuggers show it. The system keeps
// at most 15 characters; a longer name is cut.
void name_this_thread(const char* name);

}  // namespace lumivane
