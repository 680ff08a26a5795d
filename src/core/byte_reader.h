// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lumivane {

// Reads fields at fixed offsets of a datagram. Every read is bounds-checked: a field
// that does not lie wholly inside the datagram reads as nothing instead of reading on.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::size_t offset) const {
    if (!has(offset, 1)) return std::nullopt;
    return bytes_[offset];
  }
  std::optional<std::uint16_t> u16_le(std::size_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::optional<std::uint16_t> u16_be(std::size_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
  }
  std::optional<std::uint32_t> u32_be(std::size_t offset) const {
    if (!has(offset, 4)) return std::nullopt;
    return (std::uint32_t{bytes_[offset]} << 24) | (std::uint32_t{bytes_[offset + 1]} << 16) |
           (std::uint32_t{bytes_[offset + 2]} << 8) | std::uint32_t{bytes_[offset + 3]};
  }

  // Up to `count` bytes from `offset`, cut at the end of the datagram (possibly none).
  std::span<const std::uint8_t> bytes_up_to(std::size_t offset, std::size_t count) const {
    if (offset >= bytes_.size()) return {};
    return bytes_.subspan(offset, std::min(count, bytes_.size() - offset));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Writes fields at fixed offsets into a buffer the caller sized for the whole datagram.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  void u8(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }
  void u16_le(std::size_t offset, std::uint16_t value) {
    bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void u16_be(std::size_t offset, std::uint16_t value) {
    bytes_[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }
  void u32_be(std::size_t offset, std::uint32_t value) {
    u16_be(offset, static_cast<std::uint16_t>(value >> 16));
    u16_be(offset + 2, static_cast<std::uint16_t>(value & 0xFFFF));
  }
  void bytes(std::size_t offset, std::span<const std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }

 private:
  std::span<std::uint8_t> bytes_;
};

}  // namespace lumivane
