// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumivane {

// A universe number as it travels on the wire: 16 bits, all of them used.
using UniverseId = std::uint16_t;

inline constexpr std::size_t DMX_CHANNELS = 512;

// An immutable list of channel values, channel 1 first. Copies share one buffer, so a
// frame handed from a receiver to the cache, the display and the link is never copied
// and never changes under a reader: a newer frame replaces an older one whole. The
// buffer is counted by hand rather than by a shared_ptr so that a FramePool can tell,
// with an acquiring read, when every frame on it is gone and it may be filled again.
class DmxFrame {
 public:
  DmxFrame() = default;
  explicit DmxFrame(std::span<const std::uint8_t> values);
  DmxFrame(const DmxFrame& other) noexcept : buffer_(other.buffer_), size_(other.size_) { retain(buffer_); }
  DmxFrame(DmxFrame&& other) noexcept : buffer_(other.buffer_), size_(other.size_) {
    other.buffer_ = nullptr;
    other.size_ = 0;
  }
  DmxFrame& operator=(const DmxFrame& other) noexcept {
    DmxFrame copy(other);
    swap(copy);
    return *this;
  }
  DmxFrame& operator=(DmxFrame&& other) noexcept {
    DmxFrame moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~DmxFrame() { release(buffer_); }

  static DmxFrame zeros(std::size_t count);

  std::span<const std::uint8_t> values() const { return {data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t index) const { return data()[index]; }

  // The same stored values, not merely equal ones: since a frame never changes, a
  // reader that kept an earlier copy learns from this whether the frame was replaced
  // (a pool refills a buffer only once nobody holds a frame on it).
  bool same_buffer(const DmxFrame& other) const { return buffer_ == other.buffer_ && size_ == other.size_; }

  friend bool operator==(const DmxFrame& a, const DmxFrame& b);

 private:
  friend class FramePool;
  struct Buffer {
    std::atomic<std::uint32_t> references{1};
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  };

  DmxFrame(Buffer* buffer, std::size_t size) : buffer_(buffer), size_(size) { retain(buffer_); }
  void swap(DmxFrame& other) noexcept {
    std::swap(buffer_, other.buffer_);
    std::swap(size_, other.size_);
  }
  const std::uint8_t* data() const { return buffer_ ? buffer_->bytes() : nullptr; }
  static Buffer* allocate(std::size_t capacity);
  static void retain(Buffer* buffer) {
    if (buffer) buffer->references.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Buffer* buffer) {
    if (buffer && buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(buffer);
  }
  static void destroy(Buffer* buffer);

  Buffer* buffer_ = nullptr;
  std::size_t size_ = 0;
};

// The 512 channel bytes that go on the wire for a frame of any length: shorter frames
// are filled up with zeros, longer ones cut. The caller's values are not touched.
std::array<std::uint8_t, DMX_CHANNELS> wire_channels(std::span<const std::uint8_t> values);
// The same 512 bytes written over `out`, for a caller that keeps its datagrams.
void write_wire_channels(std::span<const std::uint8_t> values, std::span<std::uint8_t, DMX_CHANNELS> out);

}  // namespace lumivane
