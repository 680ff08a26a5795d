// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane {

// Frames made on one thread from buffers used again: a buffer whose frames have all been
// released by their readers is filled anew instead of allocating one per datagram. A
// frame stays immutable for as long as anyone holds it, because only a buffer nobody
// else holds is ever written. One pool per thread, or under one lock.
//
// The buffers form a ring in the order they were handed out, so the one looked at first
// is the oldest, which a stream of universes has usually replaced by now.
class FramePool {
 public:
  // Frames longer than this are allocated as usual.
  static constexpr std::size_t FRAME_CAPACITY = DMX_CHANNELS;
  // Beyond this many buffers (4 MiB) frames are allocated as usual.
  static constexpr std::size_t DEFAULT_MAX_BUFFERS = 8192;

  explicit FramePool(std::size_t max_buffers = DEFAULT_MAX_BUFFERS) : max_buffers_(max_buffers) {}
  ~FramePool();
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  DmxFrame make(std::span<const std::uint8_t> values);
  // A frame of `size` values written by `fill` before anyone else can see it.
  template <class Fill>
  DmxFrame make_filled(std::size_t size, Fill&& fill) {
    DmxFrame::Buffer* buffer = size <= FRAME_CAPACITY ? free_buffer() : nullptr;
    if (buffer == nullptr) {
      DmxFrame frame = DmxFrame::zeros(size);
      fill(std::span<std::uint8_t>(frame.buffer_ ? frame.buffer_->bytes() : nullptr, size));
      return frame;
    }
    fill(std::span<std::uint8_t>(buffer->bytes(), size));
    return DmxFrame(buffer, size);
  }

  std::size_t buffers() const { return ring_.size(); }

 private:
  DmxFrame::Buffer* free_buffer();
  void fetch_next() const;

  static constexpr int LOOKS_BEFORE_GROWING = 4;
  const std::size_t max_buffers_;
  std::vector<DmxFrame::Buffer*> ring_;  // each holds the pool's own reference
  std::size_t cursor_ = 0;
};

}  // namespace lumivane
