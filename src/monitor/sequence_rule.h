// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace lumivane {

// How a packet's sequence number relates to the last one its source sent.
enum class SequenceStep : std::uint8_t {
  Next,        // one ahead, as expected
  Jump,        // further ahead (packets lost), or so far behind that it counts as a restart
  OutOfOrder,  // 0 to 19 behind: late or repeated, to be discarded
};

// E1.31-2016 §6.7.2: with the difference taken as a signed 8-bit number, a packet whose
// sequence is 0 to 19 behind the last accepted one is out of order. 255 wraps to 0.
constexpr SequenceStep e131_sequence_step(std::uint8_t last, std::uint8_t next) {
  const auto difference = static_cast<std::int8_t>(static_cast<std::uint8_t>(next - last));
  if (difference <= 0 && difference > -20) return SequenceStep::OutOfOrder;
  return difference == 1 ? SequenceStep::Next : SequenceStep::Jump;
}

// ArtDmx numbers its packets 1 to 255 and then 1 again; 0 means the sender does not number
// them, and nothing is judged. The same window as E1.31 applies, on a ring of 255.
constexpr SequenceStep artdmx_sequence_step(std::uint8_t last, std::uint8_t next) {
  if (last == 0 || next == 0) return SequenceStep::Next;
  int difference = (next - last + 255) % 255;  // 0..254 ahead on the ring
  if (difference > 127) difference -= 255;     // far ahead means behind
  if (difference <= 0 && difference > -20) return SequenceStep::OutOfOrder;
  return difference == 1 ? SequenceStep::Next : SequenceStep::Jump;
}

}  // namespace lumivane
