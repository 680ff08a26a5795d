// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "capture/datagram_ring.h"

namespace lumivane {
namespace {

// The bytes all hold the same fill, so the one byte kept() copies out is enough to tell which
// datagram came back.
std::vector<std::uint8_t> payload(std::size_t size, std::uint8_t fill) { return std::vector<std::uint8_t>(size, fill); }

struct Kept {
  double at;
  std::size_t size;
  std::uint8_t fill;
};

// Size and first byte are copied out inside the callback, so the result does not depend on the
// ring's memory afterwards. An empty payload has no first byte and gives 0.
std::vector<Kept> kept(const DatagramRing& ring, double from = -1e9, double to = 1e9) {
  std::vector<Kept> out;
  ring.read(from, to, [&](double at, const CapturedDatagram& d) { out.push_back({at, d.payload.size(), d.payload.empty() ? std::uint8_t{0} : d.payload[0]}); });
  return out;
}

TEST(DatagramRing, KeepsTheLatestDatagramsWithinItsBytesOldestFirst) {
  DatagramRing ring(DatagramRing::MIN_BYTES);
  // Datagrams of several sizes, far more than fit: each must come back whole and in order.
  const std::size_t sizes[] = {530, 18, 638, 1, 1400, 126};
  // The six sizes add up to 2713 bytes, so 20000 datagrams come to 9,042,977 payload bytes. The
  // assertion after the loop makes sure that this really overruns the ring.
  std::size_t total = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto bytes = payload(sizes[i % 6], static_cast<std::uint8_t>(i));
    ring.add(i, {static_cast<std::int64_t>(i) * 1000, {1, 2, 3, 4}, bytes});
    total += sizes[i % 6];
  }
  ASSERT_GT(total, ring.capacity());
  const auto all = kept(ring);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().at, 19999);
  EXPECT_EQ(all.size(), ring.datagrams());
  EXPECT_LE(ring.used_bytes(), ring.capacity());
  EXPECT_GT(ring.used_bytes(), ring.capacity() * 9 / 10);  // it fills the ring, less one record's room
  // The time doubles as the index i, so size and fill can be worked out again: 19999 gives
  // sizes[1], 18 bytes, and fill 31.
  for (std::size_t k = 1; k < all.size(); ++k) {
    const int i = static_cast<int>(all[k].at);
    ASSERT_EQ(all[k].at, all[k - 1].at + 1);
    EXPECT_EQ(all[k].size, sizes[i % 6]);
    EXPECT_EQ(all[k].fill, static_cast<std::uint8_t>(i));
  }
  // Both ends of the window are included: 19990 to 19995 is six datagrams.
  const auto window = kept(ring, 19990, 19995);
  ASSERT_EQ(window.size(), 6u);
  EXPECT_EQ(window.front().at, 19990);
}

TEST(DatagramRing, RefusesADatagramLargerThanItselfAndKeepsTheRest) {
  DatagramRing ring(DatagramRing::MIN_BYTES);
  ring.add(1, {0, {}, payload(100, 7)});
  const auto huge = payload(DatagramRing::MIN_BYTES + 1, 1);
  // The refusal must be counted without pushing out the datagram already held.
  ring.add(2, {0, {}, huge});
  EXPECT_EQ(ring.refused(), 1u);
  ASSERT_EQ(kept(ring).size(), 1u);
  EXPECT_EQ(kept(ring)[0].fill, 7);
}

TEST(DatagramRing, TheMemoryIsUsedOnlyAsItIsWritten) {
  EXPECT_EQ(DatagramRing::DEFAULT_BYTES, 256u << 20);
  DatagramRing ring;  // 256 MiB reserved, untouched
  EXPECT_EQ(ring.used_bytes(), 0u);
  EXPECT_TRUE(kept(ring).empty());
}

}  // namespace
}  // namespace lumivane
