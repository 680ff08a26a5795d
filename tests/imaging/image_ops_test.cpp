// SPDX-License-Identifier: Apache-2.0
#include "imaging/image_ops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace lumivane {
namespace {

RgbaImage filled(int w, int h, std::uint32_t pixel) {
  return RgbaImage{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, pixel)};
}

TEST(Resize, KeepsAnEvenColourAndExactSizes) {
  for (const auto& [w, h] : {std::pair{30, 30}, std::pair{800, 860}, std::pair{7, 3}}) {
    SCOPED_TRACE(w);
    const RgbaImage out = resize_lanczos(filled(100, 80, 0xFF336699u), w, h);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    for (const std::uint32_t pixel : out.pixels) ASSERT_EQ(pixel, 0xFF336699u);
  }
}

TEST(Resize, SameSizeIsTheIdentity) {
  RgbaImage picture = filled(16, 9, 0);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t a = static_cast<std::uint32_t>((i * 37) % 256);
    picture.pixels[i] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | (a / 5);
  }
  EXPECT_EQ(resize_lanczos(picture, 16, 9).pixels, picture.pixels);
}

TEST(Resize, StaysPremultipliedAtSharpTransparentEdges) {
  // A white square on transparency rings under the filter; no colour may pass its alpha.
  RgbaImage picture = filled(40, 40, 0);
  for (int y = 10; y < 30; ++y) {
    for (int x = 10; x < 30; ++x) picture.pixels[static_cast<std::size_t>(y) * 40 + x] = 0xFFFFFFFFu;
  }
  for (const int size : {13, 55}) {
    const RgbaImage out = resize_lanczos(picture, size, size);
    for (const std::uint32_t pixel : out.pixels) {
      const std::uint32_t a = pixel >> 24;
      ASSERT_LE((pixel >> 16) & 0xFF, a);
      ASSERT_LE((pixel >> 8) & 0xFF, a);
      ASSERT_LE(pixel & 0xFF, a);
    }
  }
  EXPECT_TRUE(resize_lanczos(RgbaImage{}, 10, 10).empty());
  EXPECT_TRUE(resize_lanczos(picture, 0, 10).empty());
}

TEST(Rotate, QuarterTurnIsCounterClockwiseAndExact) {
  // 3 x 2: top row 1 2 3, bottom row 4 5 6. Turned a quarter counter-clockwise the right
  // column comes to the top: rows "3 6", "2 5", "1 4".
  const RgbaImage picture{3, 2, {1, 2, 3, 4, 5, 6}};
  const RgbaImage turned = rotate_expand_nearest(picture, 90);
  ASSERT_EQ(turned.width, 2);
  ASSERT_EQ(turned.height, 3);
  EXPECT_EQ(turned.pixels, (std::vector<std::uint32_t>{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(rotate_expand_nearest(picture, 0).pixels, picture.pixels);
  EXPECT_EQ(rotate_expand_nearest(picture, 180).pixels, (std::vector<std::uint32_t>{6, 5, 4, 3, 2, 1}));
}

TEST(Rotate, EnlargesTheFrameAndLeavesTheCornersTransparent) {
  const RgbaImage boss = filled(300, 220, 0xFFFF0000u);
  const RgbaImage turned = rotate_expand_nearest(boss, 30);
  // 300 cos 30 + 220 sin 30 = 369.8, 300 sin 30 + 220 cos 30 = 340.5
  EXPECT_EQ(turned.width, 370);
  EXPECT_EQ(turned.height, 341);
  EXPECT_EQ(turned.at(0, 0), 0u);
  EXPECT_EQ(turned.at(369, 340), 0u);
  EXPECT_EQ(turned.at(185, 170), 0xFFFF0000u);
  EXPECT_EQ(rotate_expand_nearest(boss, 90).width, 220);
  EXPECT_EQ(rotate_expand_nearest(boss, 90).height, 300);
}

}  // namespace
}  // namespace lumivane
