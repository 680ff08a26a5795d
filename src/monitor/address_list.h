// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// The "My IP:" entries from the host's address lookup (nothing when it failed): Art-Net's
// customary 2.x and 10.x networks first, then the other addresses except 127.0.0.1, each
// group in lookup order, then "0.0.0.0" and "127.0.0.1". The first entry is selected.
std::vector<std::string> order_local_addresses(const std::optional<std::vector<std::string>>& lookup);

}  // namespace lumivane
