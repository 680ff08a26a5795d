// SPDX-License-Identifier: Apache-2.0
#include "display/pixel_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

constexpr ColourOrder ALL_ORDERS[] = {ColourOrder::RGB, ColourOrder::GRB, ColourOrder::BRG,
                                      ColourOrder::RGBW};

const char* name(ColourOrder order) {
  switch (order) {
    case ColourOrder::RGB:
      return "RGB";
    case ColourOrder::GRB:
      return "GRB";
    case ColourOrder::BRG:
      return "BRG";
    case ColourOrder::RGBW:
      return "RGBW";
  }
  return "?";
}

std::vector<std::string> fills(const std::vector<std::uint8_t>& frame, ColourOrder order) {
  std::vector<std::string> texts;
  for (const PixelColour& colour : pixel_colours(frame, order)) texts.push_back(colour.fill_text());
  return texts;
}

TEST(ColourOrder, ParsesTheDropDownTexts) {
  for (const ColourOrder order : ALL_ORDERS) EXPECT_EQ(parse_colour_order(name(order)), order);
  EXPECT_EQ(parse_colour_order("rgb"), std::nullopt);
  EXPECT_EQ(parse_colour_order("RGBA"), std::nullopt);
  EXPECT_EQ(parse_colour_order(""), std::nullopt);
  EXPECT_EQ(channel_stride(ColourOrder::RGB), 3);
  EXPECT_EQ(channel_stride(ColourOrder::GRB), 3);
  EXPECT_EQ(channel_stride(ColourOrder::BRG), 3);
  EXPECT_EQ(channel_stride(ColourOrder::RGBW), 4);
}

TEST(PixelColour, FillTextIsLowerCaseHexOrShortBlack) {
  EXPECT_EQ((PixelColour{true, {0xAB, 0x0C, 0xFF}}.fill_text()), "#ab0cff");
  EXPECT_EQ((PixelColour{true, {0, 0, 0}}.fill_text()), "#000000");
  EXPECT_EQ(PixelColour{}.fill_text(), "#000");
}

TEST(PixelColours, ThreeChannelsReadInEachOrder) {
  const std::vector<std::uint8_t> frame = {10, 20, 30};
  struct Case {
    ColourOrder order;
    const char* pixel0;
  };
  const Case cases[] = {
      {ColourOrder::RGB, "#0a141e"},
      {ColourOrder::GRB, "#140a1e"},
      {ColourOrder::BRG, "#141e0a"},
      {ColourOrder::RGBW, "#000"},  // a fourth channel is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.order));
    const auto texts = fills(frame, c.order);
    EXPECT_EQ(texts[0], c.pixel0);
    for (std::size_t i = 1; i < texts.size(); ++i) ASSERT_EQ(texts[i], "#000") << "pixel " << i;
  }
}

TEST(PixelColours, WhiteAddsToEachColourCappedAt255) {
  EXPECT_EQ(fills({200, 100, 0, 100}, ColourOrder::RGBW)[0], "#ffc864");
  EXPECT_EQ(fills({255, 250, 0, 10}, ColourOrder::RGBW)[0], "#ffff0a");
  EXPECT_EQ(fills({0, 0, 0, 255}, ColourOrder::RGBW)[0], "#ffffff");
}

TEST(PixelColours, UnseenUniverseShowsAsZeros) {
  const std::vector<std::uint8_t> zeros(512, 0);
  for (const ColourOrder order : ALL_ORDERS) {
    SCOPED_TRACE(name(order));
    const auto texts = fills(zeros, order);
    // 512 channels hold 170 three-channel pixels but only 128 four-channel ones.
    const std::size_t present = order == ColourOrder::RGBW ? 128 : 170;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ASSERT_EQ(texts[i], i < present ? "#000000" : "#000") << "pixel " << i;
    }
  }
}

TEST(PixelColours, EmptyFrameShowsNothing) {
  for (const ColourOrder order : ALL_ORDERS) {
    SCOPED_TRACE(name(order));
    for (const PixelColour& colour : pixel_colours({}, order)) ASSERT_FALSE(colour.present);
  }
}

TEST(PixelColours, LastPixelNeedsAllItsChannels) {
  struct Case {
    ColourOrder order;
    std::size_t length;
    bool last_present;
  };
  const Case cases[] = {
      {ColourOrder::RGB, 510, true},
      {ColourOrder::RGB, 509, false},
      {ColourOrder::RGBW, 680, true},
      {ColourOrder::RGBW, 679, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << name(c.order) << " " << c.length);
    const auto colours = pixel_colours(std::vector<std::uint8_t>(c.length, 1), c.order);
    EXPECT_EQ(colours[168].present, true);
    EXPECT_EQ(colours[169].present, c.last_present);
  }
}

TEST(PixelColours, LongFrameColoursPixelsBeyondChannel512) {
  std::vector<std::uint8_t> frame(700, 0);
  frame[512] = 1;  // channels 513-516: pixel 128 in RGBW
  frame[513] = 2;
  frame[514] = 3;
  frame[515] = 4;
  frame[676] = 0x10;  // channels 677-680: pixel 169
  frame[677] = 0x20;
  frame[678] = 0x30;
  frame[679] = 0x01;
  const auto colours = pixel_colours(frame, ColourOrder::RGBW);
  EXPECT_EQ(colours[127].fill_text(), "#000000");
  EXPECT_EQ(colours[128].fill_text(), "#050607");
  EXPECT_EQ(colours[169].fill_text(), "#112131");
}

}  // namespace
}  // namespace lumivane
