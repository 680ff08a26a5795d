// SPDX-License-Identifier: Apache-2.0
#include "core/frame_pool.h"

#include <algorithm>

namespace lumivane {

FramePool::~FramePool() {
  for (DmxFrame::Buffer* buffer : ring_) DmxFrame::release(buffer);  // frames still out keep theirs
}

DmxFrame FramePool::make(std::span<const std::uint8_t> values) {
  return make_filled(values.size(), [&](std::span<std::uint8_t> out) {
    std::copy(values.begin(), values.end(), out.begin());
  });
}

DmxFrame::Buffer* FramePool::free_buffer() {
  for (int look = 0; look < LOOKS_BEFORE_GROWING && !ring_.empty(); ++look) {
    DmxFrame::Buffer* buffer = ring_[cursor_];
    cursor_ = (cursor_ + 1) % ring_.size();
    // Acquire: the readers' last accesses to the old values happen before the refill.
    if (buffer->references.load(std::memory_order_acquire) == 1) {
      fetch_next();
      return buffer;
    }
  }
  if (ring_.size() >= max_buffers_) return nullptr;
  DmxFrame::Buffer* buffer = DmxFrame::allocate(FRAME_CAPACITY);
  ring_.insert(ring_.begin() + static_cast<std::ptrdiff_t>(cursor_), buffer);
  cursor_ = (cursor_ + 1) % ring_.size();
  return buffer;
}

void FramePool::fetch_next() const {
  // In a ring of thousands of buffers, the one looked at next was last written long ago
  // and has left the processor's caches; fetching it now, while this frame is filled and
  // stored, saves the wait for memory when the next one is made.
  constexpr std::size_t CACHE_LINE = 64;
  const auto* next = reinterpret_cast<const char*>(ring_[cursor_]);
  for (std::size_t offset = 0; offset < sizeof(DmxFrame::Buffer) + FRAME_CAPACITY; offset += CACHE_LINE)
    __builtin_prefetch(next + offset, 1);
}

}  // namespace lumivane
