// SPDX-License-Identifier: Apache-2.0
#include "core/dmx_types.h"

#include <algorithm>

namespace lumivane {

DmxFrame::DmxFrame(std::span<const std::uint8_t> values) : size_(values.size()) {
  if (values.empty()) return;
  auto buffer = std::make_shared_for_overwrite<std::uint8_t[]>(values.size());
  std::copy(values.begin(), values.end(), buffer.get());
  data_ = std::move(buffer);
}

DmxFrame DmxFrame::zeros(std::size_t count) {
  DmxFrame frame;
  if (count == 0) return frame;
  frame.data_ = std::make_shared<std::uint8_t[]>(count);
  frame.size_ = count;
  return frame;
}

bool operator==(const DmxFrame& a, const DmxFrame& b) { return std::ranges::equal(a.values(), b.values()); }

std::array<std::uint8_t, DMX_CHANNELS> wire_channels(std::span<const std::uint8_t> values) {
  std::array<std::uint8_t, DMX_CHANNELS> out{};
  std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
  return out;
}

}  // namespace lumivane
