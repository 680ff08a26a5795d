// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstddef>

namespace lumivane {

// One wake of a receive thread that found datagrams: how long it had waited for them, and
// what it then read.
struct ReceiveWake {
  std::chrono::nanoseconds waited{0};
  std::size_t read = 0;    // datagrams read
  bool left_some = false;  // a socket still held datagrams when its turn ended
};

// Whether a receive thread lets the next datagrams gather for GATHER before it looks
// again, rather than waking for each. A wake costs several times the reading of a
// datagram, and traffic comes two ways that both pay for gathering:
//
// - dense streams: the thread waited less than GATHER, so more is surely on its way;
// - bursts: a console sends its whole universe set every 22-25 ms back to back. The
//   first datagram of a burst ends a long wait, so it looks like a lone datagram, and the
//   rest would wake the thread again at once. Once a wake after a long wait has been
//   followed by more datagrams within GATHER, the thread takes the long waits for the
//   starts of bursts and gathers after those too; a long wait followed by another long
//   wait (lone datagrams, a slow sender) makes it read as they come again, at the cost of
//   one gather that found nothing.
//
// No datagram waits longer than GATHER for it, so what it adds to a datagram's way is the
// same half millisecond either way. A socket that still holds datagrams is read again at
// once. The caller decides separately whether its receive buffers have room to gather.
class GatherRule {
 public:
  static constexpr std::chrono::microseconds GATHER{500};

  // After the datagrams of `wake` were read: true when the thread should now gather.
  // A wake that read nothing (a posted task, a stop) neither gathers nor teaches anything.
  bool gather_after(const ReceiveWake& wake);

 private:
  bool last_after_long_wait_ = false;  // the previous wake with datagrams ended a wait of GATHER or more
  bool bursts_ = false;                // the latest such wake was followed by more within GATHER
};

}  // namespace lumivane
