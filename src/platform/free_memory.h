// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lumivane {

// Hands the heap's free pages back to the system. The allocator keeps freed memory for
// reuse; after a flood has been forgotten that would leave the process as large as the
// flood made it.
void release_free_memory();

}  // namespace lumivane
