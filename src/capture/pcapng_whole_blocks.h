// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace lumivane {

// How much of a pcapng file, from its start, is whole blocks: what a recording cut off by
// a crash or a lost power still holds, up to its last block written whole.
struct WholeBlocks {
  std::uint64_t bytes = 0;    // the whole blocks' length; what follows is torn or not pcapng
  std::uint64_t packets = 0;  // enhanced and simple packet blocks among them
  bool readable = false;      // they begin with a section header and describe an interface
};

// Reads `into.size()` bytes at `offset` of the file: false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Walks the blocks of a file of `size` bytes: each block's total length, at its start and
// again at its end, must agree, be a multiple of 4, at least 12 and fit the file. Only the
// first section is walked (a recording has one), in the byte order its header declares.
WholeBlocks whole_pcapng_blocks(std::uint64_t size, const ReadAt& read_at);

}  // namespace lumivane
