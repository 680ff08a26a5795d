// SPDX-License-Identifier: Apache-2.0
#include "core/sha1.h"

#include <algorithm>
#include <bit>

namespace lumivane {

namespace {

constexpr std::array<std::uint32_t, 5> INITIAL_STATE = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr std::uint8_t PADDING_FIRST_BYTE = 0x80;
// The message length in bits closes the last block (FIPS 180-4 §5.1.1).
constexpr std::size_t LENGTH_FIELD_SIZE = 8;

std::uint32_t read_u32_be(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

Sha1::Sha1() : state_(INITIAL_STATE) {}

void Sha1::compress(std::span<const std::uint8_t, 64> block) {
  std::array<std::uint32_t, 80> schedule;
  for (std::size_t t = 0; t < 16; ++t) schedule[t] = read_u32_be(block.data() + 4 * t);
  for (std::size_t t = 16; t < 80; ++t)
    schedule[t] = std::rotl(schedule[t - 3] ^ schedule[t - 8] ^ schedule[t - 14] ^ schedule[t - 16], 1);

  auto [a, b, c, d, e] = state_;
  for (std::size_t t = 0; t < 80; ++t) {
    std::uint32_t f;
    std::uint32_t k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t temp = std::rotl(a, 5) + f + e + k + schedule[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = temp;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::update(std::span<const std::uint8_t> bytes) {
  message_bytes_ += bytes.size();
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), block_.size() - block_used_);
    std::copy_n(bytes.begin(), taken, block_.begin() + static_cast<std::ptrdiff_t>(block_used_));
    block_used_ += taken;
    bytes = bytes.subspan(taken);
    if (block_used_ == block_.size()) {
      compress(block_);
      block_used_ = 0;
    }
  }
}

Sha1Digest Sha1::finish() {
  const std::uint64_t message_bits = message_bytes_ * 8;
  block_[block_used_++] = PADDING_FIRST_BYTE;
  // No room left for the length: pad this block out and put it in one more.
  if (block_used_ > block_.size() - LENGTH_FIELD_SIZE) {
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(block_used_), block_.end(), 0);
    compress(block_);
    block_used_ = 0;
  }
  std::fill(block_.begin() + static_cast<std::ptrdiff_t>(block_used_), block_.end() - LENGTH_FIELD_SIZE, 0);
  for (std::size_t i = 0; i < LENGTH_FIELD_SIZE; ++i)
    block_[block_.size() - 1 - i] = static_cast<std::uint8_t>(message_bits >> (8 * i));
  compress(block_);

  Sha1Digest digest;
  for (std::size_t word = 0; word < state_.size(); ++word) {
    for (std::size_t i = 0; i < 4; ++i)
      digest[4 * word + i] = static_cast<std::uint8_t>(state_[word] >> (24 - 8 * i));
  }
  return digest;
}

Sha1Digest sha1(std::span<const std::uint8_t> bytes) {
  Sha1 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

}  // namespace lumivane
