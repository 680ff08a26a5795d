// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string_view>

namespace lumivane {

// The two lighting protocols the program speaks: what a run listens to, what a universe's
// latest data came in, and what a source sends.
enum class Protocol : std::uint8_t { ArtNet, sACN };

// "ArtNet" / "sACN", as the System Log names a run.
constexpr std::string_view protocol_text(Protocol protocol) {
  return protocol == Protocol::ArtNet ? "ArtNet" : "sACN";
}

}  // namespace lumivane
