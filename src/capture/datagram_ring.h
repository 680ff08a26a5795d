// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "capture/udp_datagram.h"

namespace lumivane {

// The latest datagrams a run received, in a ring of bytes of a fixed size: each new one
// pushes out the oldest it needs room from. Each is kept with its arrival on the monitor's
// clock (to find the moments of events) and on the wall clock (for the clip's file).
// One thread adds (the receive thread: a copy into the ring under an uncontended lock,
// no allocation); any thread reads. The memory is reserved at once but only the part
// written is used, so a quiet run costs little of it.
class DatagramRing {
 public:
  static constexpr std::size_t DEFAULT_BYTES = 256u << 20;  // 256 MiB
  static constexpr std::size_t MIN_BYTES = 1u << 20;

  explicit DatagramRing(std::size_t bytes = DEFAULT_BYTES);
  // The capacity a ring asked for `bytes` has.
  static std::size_t capacity_for(std::size_t bytes) { return std::max(bytes, MIN_BYTES) & ~std::size_t{7}; }
  ~DatagramRing();

  void add(double at, const CapturedDatagram& datagram);
  // Calls `visit` with every datagram kept that arrived from `from` to `to` (monitor clock),
  // oldest first, under the ring's lock: it must be quick.
  void read(double from, double to, const std::function<void(double at, const CapturedDatagram&)>& visit) const;

  std::size_t capacity() const { return capacity_; }
  std::size_t used_bytes() const;
  std::size_t datagrams() const;
  std::uint64_t refused() const;  // larger than the whole ring

 private:
  struct Header;
  void pop_locked();

  const std::size_t capacity_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  mutable std::mutex lock_;
  std::size_t tail_ = 0;  // the oldest record
  std::size_t head_ = 0;  // where the next goes
  std::size_t end_ = 0;   // while wrapped: where the older lap's records end
  bool wrapped_ = false;  // records run from tail_ to end_, then from 0 to head_
  std::size_t count_ = 0;
  std::size_t used_ = 0;
  std::uint64_t refused_ = 0;
};

}  // namespace lumivane
