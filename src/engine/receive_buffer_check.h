// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

namespace lumivane {

// The receive buffer the system grants this process's listening sockets when they ask for
// `asked_bytes`: what a socket reads back, less the half Linux adds for its bookkeeping. An
// unprivileged process gets at most net.core.rmem_max, 208 KiB on a stock system.
int granted_receive_buffer(int asked_bytes);

// The System Log line for a buffer granted well below (under half of) the one asked for,
// with how to raise the limit; nothing when the grant is close enough.
std::optional<std::string> receive_buffer_warning(int asked_bytes, int granted_bytes);

}  // namespace lumivane
