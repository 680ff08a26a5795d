// SPDX-License-Identifier: Apache-2.0
#include "wire/link_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumivane {
namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> head, std::size_t zeros) {
  std::vector<std::uint8_t> all(head);
  all.resize(all.size() + zeros, 0);
  return all;
}

TEST(LinkFrame, UniverseBigEndianThen512Channels) {
  std::vector<std::uint8_t> six_hundred(600);
  for (std::size_t i = 0; i < six_hundred.size(); ++i) {
    six_hundred[i] = static_cast<std::uint8_t>(i % 251 + 1);
  }
  std::vector<std::uint8_t> first_512(LINK_FRAME_SIZE);
  first_512[1] = 0x09;
  std::copy_n(six_hundred.begin(), DMX_CHANNELS, first_512.begin() + LINK_CHANNELS_OFFSET);

  struct Case {
    std::string name;
    UniverseId universe;
    std::vector<std::uint8_t> channels;
    std::vector<std::uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"three channels", 1, {255, 128, 0}, bytes({0x00, 0x01, 0xFF, 0x80, 0x00}, 509)},
      {"universe 300, most significant byte first", 300, {}, bytes({0x01, 0x2C}, 512)},
      {"universe 65535", 65535, {7}, bytes({0xFF, 0xFF, 0x07}, 511)},
      {"empty frame", 0, {}, bytes({0x00, 0x00}, 512)},
      {"600 channels cut to the first 512", 9, six_hundred, first_512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkFrame frame = encode_link_frame(c.universe, c.channels);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.end()), c.expected);
    // Written over a frame that held another universe's levels, nothing of them is left.
    LinkFrame reused;
    reused.fill(0xAA);
    encode_link_frame_into(reused, c.universe, c.channels);
    EXPECT_EQ(std::vector<std::uint8_t>(reused.begin(), reused.end()), c.expected);
  }
}

}  // namespace
}  // namespace lumivane
