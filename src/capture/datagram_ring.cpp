// SPDX-License-Identifier: Apache-2.0
#include "capture/datagram_ring.h"

#include <algorithm>
#include <cstring>

namespace lumivane {

// Keeps the newest datagrams in one fixed block of bytes as records of varying length, each a
// header followed by its payload. Adding drops records from the tail until the new one fits in one
// piece, so none straddles the end of the block. Reading walks from the tail by each record's span
// and jumps to 0 where the older lap ends. Positions and counts change together under one mutex.
struct DatagramRing::Header {
  std::uint32_t payload = 0;  // bytes of the datagram
  std::uint32_t span = 0;     // bytes of the record, header included, a multiple of 8
  double at = 0;
  std::int64_t time_ns = 0;
  UdpEndpoints endpoints;
};

namespace {

// Rounds up to a multiple of 8: a 40-byte header with 5 bytes of payload gives 45, plus 7 is 52,
// masked to 48.
std::size_t record_span(std::size_t payload, std::size_t header) { return (header + payload + 7) & ~std::size_t{7}; }

}  // namespace

DatagramRing::DatagramRing(std::size_t bytes)
    : capacity_(capacity_for(bytes)),
      // Not value-initialised: the system gives the pages only as they are written.
      bytes_(new std::uint8_t[capacity_]) {}

DatagramRing::~DatagramRing() = default;

// Needs lock_ held and at least one record.
void DatagramRing::pop_locked() {
  Header header;
  std::memcpy(&header, bytes_.get() + tail_, sizeof header);
  tail_ += header.span;
  used_ -= header.span;
  --count_;
  if (wrapped_ && tail_ >= end_) {
    tail_ = 0;
    wrapped_ = false;
  }
  // An empty ring restarts at 0, making the whole capacity one free stretch; add() relies on this
  // to fit a record nearly as large as the ring.
  if (count_ == 0) {
    tail_ = head_ = 0;
    wrapped_ = false;
  }
}

void DatagramRing::add(double at, const CapturedDatagram& datagram) {
  const std::size_t span = record_span(datagram.payload.size(), sizeof(Header));
  const std::lock_guard lock(lock_);
  // Refused before the loop, which would spin forever on a record that even an empty ring cannot
  // hold.
  if (span > capacity_) {
    ++refused_;
    return;
  }
  for (;;) {
    if (!wrapped_) {
      if (capacity_ - head_ >= span) break;
      // No room before the end: the new lap starts at 0, over the oldest records.
      if (count_ > 0) {
        end_ = head_;
        wrapped_ = true;
      }
      head_ = 0;
      continue;
    }
    // While wrapped, the only free room is the gap between the new lap's head and the oldest
    // record.
    if (tail_ - head_ >= span) break;
    pop_locked();
  }
  Header header;
  header.payload = static_cast<std::uint32_t>(datagram.payload.size());
  header.span = static_cast<std::uint32_t>(span);
  header.at = at;
  header.time_ns = datagram.time_ns;
  header.endpoints = datagram.endpoints;
  std::memcpy(bytes_.get() + head_, &header, sizeof header);
  if (!datagram.payload.empty())
    std::memcpy(bytes_.get() + head_ + sizeof header, datagram.payload.data(), datagram.payload.size());
  head_ += span;
  used_ += span;
  ++count_;
}

void DatagramRing::read(double from, double to,
                        const std::function<void(double at, const CapturedDatagram&)>& visit) const {
  const std::lock_guard lock(lock_);
  std::size_t at = tail_;
  bool in_older_lap = wrapped_;
  for (std::size_t n = 0; n < count_; ++n) {
    if (in_older_lap && at >= end_) {
      at = 0;
      in_older_lap = false;
    }
    Header header;
    std::memcpy(&header, bytes_.get() + at, sizeof header);
    if (header.at >= from && header.at <= to) {
      // The payload points into the ring, so `visit` must copy what it keeps, and must not call
      // the ring's locking methods: lock_ is not recursive.
      visit(header.at, {header.time_ns, header.endpoints, {bytes_.get() + at + sizeof header, header.payload}});
    }
    at += header.span;
  }
}

std::size_t DatagramRing::used_bytes() const {
  const std::lock_guard lock(lock_);
  return used_;
}

std::size_t DatagramRing::datagrams() const {
  const std::lock_guard lock(lock_);
  return count_;
}

std::uint64_t DatagramRing::refused() const {
  const std::lock_guard lock(lock_);
  return refused_;
}

}  // namespace lumivane
