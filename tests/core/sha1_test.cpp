// SPDX-License-Identifier: Apache-2.0
#include "core/sha1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

std::string hex(const Sha1Digest& digest) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text.push_back(HEX[byte >> 4]);
    text.push_back(HEX[byte & 0x0F]);
  }
  return text;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// 0, 1, ... 250, 0, 1, ...: no two blocks alike.
std::vector<std::uint8_t> counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

struct Vector {
  std::string label;
  std::vector<std::uint8_t> message;
  std::string digest;
};

std::vector<Vector> vectors() {
  return {
      // FIPS 180-2 Appendix A and RFC 3174 §7.3.
      {"empty", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", bytes_of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"two blocks", bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million a", bytes_of(std::string(1'000'000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"RFC 3174 test 4", bytes_of(repeated("0123456701234567012345670123456701234567012345670123456701234567", 10)),
       "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      // Around the padding's edges: 55 bytes leave room for the length in the block, 56 do not;
      // a whole block, and one byte over. Digests from an independent SHA-1.
      {"55 bytes", counting(55), "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},
      {"56 bytes", counting(56), "636e2ec698dac903498e648bd2f3af641d3c88cb"},
      {"63 bytes", counting(63), "6d942da0c4392b123528f2905c713a3ce28364bd"},
      {"64 bytes", counting(64), "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
      {"65 bytes", counting(65), "69bd728ad6e13cd76ff19751fde427b00e395746"},
      {"119 bytes", counting(119), "41c89d06001bab4ab78736b44efe7ce18ce6ae08"},
      {"120 bytes", counting(120), "d3dbd653bd8597b7475321b60a36891278e6a04a"},
      {"128 bytes", counting(128), "e6434bc401f98603d7eda504790c98c67385d535"},
  };
}

TEST(Sha1, KnownDigests) {
  for (const auto& v : vectors()) {
    SCOPED_TRACE(v.label);
    EXPECT_EQ(hex(sha1(v.message)), v.digest);
  }
}

// Fed in pieces that straddle block boundaries differently, each message hashes as if whole.
TEST(Sha1, PiecesOfAnySizeHashAsTheWhole) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                  std::size_t{1000}}) {
    for (const auto& v : vectors()) {
      SCOPED_TRACE(v.label + " in pieces of " + std::to_string(piece));
      Sha1 hasher;
      const std::span<const std::uint8_t> message = v.message;
      for (std::size_t at = 0; at < message.size(); at += piece)
        hasher.update(message.subspan(at, std::min(piece, message.size() - at)));
      EXPECT_EQ(hex(hasher.finish()), v.digest);
    }
  }
}

}  // namespace
}  // namespace lumivane
