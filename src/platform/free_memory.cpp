// SPDX-License-Identifier: Apache-2.0
#include "platform/free_memory.h"

#include <malloc.h>

namespace lumivane {

void release_free_memory() { ::malloc_trim(0); }

}  // namespace lumivane
