// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lumivane {

// A universe number as it travels on the wire: 16 bits, all of them used.
using UniverseId = std::uint16_t;

inline constexpr std::size_t DMX_CHANNELS = 512;

// An immutable list of channel values, channel 1 first. Copies share one buffer, so a
// frame handed from a receiver to the cache, the display and the link is never copied
// and never changes under a reader: a newer frame replaces an older one whole.
class DmxFrame {
 public:
  DmxFrame() = default;
  explicit DmxFrame(std::span<const std::uint8_t> values);

  static DmxFrame zeros(std::size_t count);

  std::span<const std::uint8_t> values() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t index) const { return data_[index]; }

  // The same stored values, not merely equal ones: since a frame never changes, a
  // reader that kept an earlier copy learns from this whether the frame was replaced.
  bool same_buffer(const DmxFrame& other) const { return data_ == other.data_ && size_ == other.size_; }

  friend bool operator==(const DmxFrame& a, const DmxFrame& b);

 private:
  std::shared_ptr<const std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// The 512 channel bytes that go on the wire for a frame of any length: shorter frames
// are filled up with zeros, longer ones cut. The caller's values are not touched.
std::array<std::uint8_t, DMX_CHANNELS> wire_channels(std::span<const std::uint8_t> values);

}  // namespace lumivane
