// SPDX-License-Identifier: Apache-2.0
#include "capture/pcapng_whole_blocks.h"

#include <array>

#include "capture/pcapng_blocks.h"

namespace lumivane {
namespace {

// Finds how much of a pcapng file can be kept by walking its blocks from the start through a
// caller's read function. The first 12 bytes settle the byte order, then each block must pass its
// length checks before it is counted. The walk stops at the first block that fails, leaving the
// result at the end of the one before.
constexpr std::uint64_t MIN_BLOCK = 12;       // type, length, trailing length
constexpr std::uint64_t SECTION_HEAD = 28;    // a section header without options

std::uint32_t read_u32(std::span<const std::uint8_t, 4> bytes, bool big_endian) {
  if (big_endian) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  }
  return static_cast<std::uint32_t>(bytes[3]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
         static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[0];
}

}  // namespace

WholeBlocks whole_pcapng_blocks(std::uint64_t size, const ReadAt& read_at) {
  WholeBlocks whole;
  std::array<std::uint8_t, 12> head{};  // type, total length, byte-order magic
  if (size < SECTION_HEAD || !read_at(0, head)) return whole;
  // The type reads the same in both orders; the magic tells which the lengths are in.
  if (read_u32(std::span(head).first<4>(), false) != PCAPNG_SECTION_HEADER) return whole;
  bool big_endian = false;
  // The magic stored as 1A 2B 3C 4D reads as 0x4D3C2B1A here and matches on the second, big-endian
  // try.
  if (read_u32(std::span(head).subspan<8, 4>(), false) != PCAPNG_BYTE_ORDER_MAGIC) {
    if (read_u32(std::span(head).subspan<8, 4>(), true) != PCAPNG_BYTE_ORDER_MAGIC) return whole;
    big_endian = true;
  }
  bool interface = false;
  std::uint64_t at = 0;
  // `at` never passes `size`, so the unsigned subtraction cannot wrap.
  while (size - at >= MIN_BLOCK) {
    std::array<std::uint8_t, 8> block{};
    if (!read_at(at, block)) break;
    const std::uint32_t type = read_u32(std::span(block).first<4>(), big_endian);
    const std::uint64_t length = read_u32(std::span(block).subspan<4, 4>(), big_endian);
    // The minimum also keeps the walk moving, since a length of 0 would loop forever. With 100
    // bytes in the file and `at` 60, a length of 48 exceeds the 40 left and ends the walk at 60.
    if (length < MIN_BLOCK || length % 4 != 0 || length > size - at) break;
    if (type == PCAPNG_SECTION_HEADER && at != 0) break;  // a second section: not a recording's
    std::array<std::uint8_t, 4> trailing{};
    if (!read_at(at + length - 4, trailing) || read_u32(trailing, big_endian) != length) break;
    // Advanced after both lengths agree, so a torn block is never counted.
    at += length;
    whole.bytes = at;
    if (type == PCAPNG_INTERFACE_DESCRIPTION) interface = true;
    if (type == PCAPNG_ENHANCED_PACKET || type == PCAPNG_SIMPLE_PACKET || type == PCAPNG_OBSOLETE_PACKET) ++whole.packets;
  }
  whole.readable = interface;
  return whole;
}

}  // namespace lumivane
