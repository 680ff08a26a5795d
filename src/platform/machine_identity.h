// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lumivane {

// The machine's identity as the system keeps it (/etc/machine-id, or D-Bus's copy), the
// same from boot to boot; the host name on a system that keeps neither; empty when it has
// no name either.
std::string machine_identity();

// The machine's host name; empty when it has none.
std::string host_name();

}  // namespace lumivane
