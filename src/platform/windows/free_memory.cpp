// SPDX-License-Identifier: Apache-2.0
#include <malloc.h>

#include "platform/free_memory.h"

namespace lumivane {

void release_free_memory() { ::_heapmin(); }

}  // namespace lumivane
