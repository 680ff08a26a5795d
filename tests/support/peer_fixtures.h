// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::testing {

// Hex text ("0a ff" or "0aff") to bytes.
std::vector<std::uint8_t> from_hex(const std::string& hex);

// A datagram captured from an independent lighting daemon, by its fixture name
// (fixtures/peer-packets.txt). Fails the test when the fixture is missing.
std::vector<std::uint8_t> peer_packet(const std::string& name);

}  // namespace lumivane::testing
