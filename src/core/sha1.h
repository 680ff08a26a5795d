// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumivane {

using Sha1Digest = std::array<std::uint8_t, 20>;

// SHA-1 (FIPS 180-4 §6.1), fed in pieces of any size. Used here only to derive name-based
// identifiers, where its weakness against chosen collisions does not matter.
class Sha1 {
 public:
  Sha1();
  void update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed; the hasher is spent afterwards.
  Sha1Digest finish();

 private:
  void compress(std::span<const std::uint8_t, 64> block);

  std::array<std::uint32_t, 5> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  std::uint64_t message_bytes_ = 0;
};

Sha1Digest sha1(std::span<const std::uint8_t> bytes);

}  // namespace lumivane
