// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>

#include "core/dmx_types.h"

namespace lumivane {

// ArtDmx sequence numbers, one counter per universe: Art-Net numbers each universe's
// packets apart, so that a node can put one universe's frames back in order, and reserves
// 0 for "this sender does not sequence". The numbers run 1, 2, ..., 255, then 1 again.
// One counter shared by every universe would step each by the number of universes sent
// (4, 8, 12 ... with four) and pass through 0, which turns a node's reordering off.
class ArtDmxSequenceCounters {
 public:
  // The number the next packet on `universe` carries.
  std::uint8_t current(UniverseId universe) const { return static_cast<std::uint8_t>(sent_[universe] + 1); }
  // The packet went out: its universe counts on.
  void advance(UniverseId universe) {
    std::uint8_t& sent = sent_[universe];
    sent = sent == MAX_SEQUENCE - 1 ? 0 : static_cast<std::uint8_t>(sent + 1);
  }

 private:
  static constexpr std::uint8_t MAX_SEQUENCE = 255;
  // Packets sent per universe, modulo 255: zero-filled, every universe starts at 1.
  std::array<std::uint8_t, 65536> sent_{};
};

}  // namespace lumivane
