// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumivane {

// Why a decoder or the intake refused a datagram. Kept with the decoders, which return
// it, so that every refusal can be counted where it happens.
enum class DropReason : std::uint8_t {
  NotArtNet,           // no "Art-Net" identifier
  UnhandledOpCode,     // an Art-Net OpCode the monitor does not read
  TooShort,            // shorter than the packet's fixed header
  BadLength,           // a declared length that does not fit what arrived
  NotE131,             // no ACN packet identifier
  WrongVector,         // a root, framing or DMP vector the monitor does not read
  AlternateStartCode,  // a DMX START code other than 0 (0xDD is read for priority only)
  OutOfSequence,       // the E1.31 sequence rule discarded it
  TooManySources,      // a universe already has as many live sources as are kept
  UniverseOutOfRange,  // an E1.31 universe outside 1-63999, as data or announced
  TooLong,             // longer than any datagram of its protocol, or than the receive buffer
  OtherPort,           // sent to a port no protocol is read on (a replayed capture's)
  // Read, but meant for another listener: these are counted, not lost.
  OtherInterface,  // a limited broadcast that arrived on another interface than the chosen one
  UnicastCopy,     // a unicast datagram a multicast group's socket received beside the main one
  SocketCopy,      // a broadcast or multicast datagram read by a socket beside the one that reads it,
                   // where the system could not keep it off (the portable socket path)
  // Never read: the system dropped them because the socket's receive buffer was full.
  ReceiveBufferFull,
  Count
};

inline constexpr std::size_t DROP_REASON_COUNT = static_cast<std::size_t>(DropReason::Count);

// A short label for the reason, for the window and the benchmarks.
std::string_view drop_reason_text(DropReason reason);

using DropCounts = std::array<std::uint64_t, DROP_REASON_COUNT>;

}  // namespace lumivane
