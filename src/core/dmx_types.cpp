// SPDX-License-Identifier: Apache-2.0
#include "core/dmx_types.h"

#include <algorithm>
#include <new>

namespace lumivane {

DmxFrame::Buffer* DmxFrame::allocate(std::size_t capacity) {
  void* memory = ::operator new(sizeof(Buffer) + capacity);
  return new (memory) Buffer;
}

void DmxFrame::destroy(Buffer* buffer) {
  buffer->~Buffer();
  ::operator delete(buffer);
}

DmxFrame::DmxFrame(std::span<const std::uint8_t> values) : size_(values.size()) {
  if (values.empty()) return;
  buffer_ = allocate(values.size());
  std::copy(values.begin(), values.end(), buffer_->bytes());
}

DmxFrame DmxFrame::zeros(std::size_t count) {
  DmxFrame frame;
  if (count == 0) return frame;
  frame.buffer_ = allocate(count);
  std::fill_n(frame.buffer_->bytes(), count, std::uint8_t{0});
  frame.size_ = count;
  return frame;
}

bool operator==(const DmxFrame& a, const DmxFrame& b) { return std::ranges::equal(a.values(), b.values()); }

std::array<std::uint8_t, DMX_CHANNELS> wire_channels(std::span<const std::uint8_t> values) {
  std::array<std::uint8_t, DMX_CHANNELS> out;
  write_wire_channels(values, out);
  return out;
}

void write_wire_channels(std::span<const std::uint8_t> values, std::span<std::uint8_t, DMX_CHANNELS> out) {
  const auto present = std::min(values.size(), out.size());
  std::copy_n(values.begin(), present, out.begin());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(present), out.end(), 0);
}

}  // namespace lumivane
