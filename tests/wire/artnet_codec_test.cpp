// SPDX-License-Identifier: Apache-2.0
#include "wire/artnet_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/artnet_test_packets.h"
#include "support/peer_fixtures.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::from_hex;
using testing::peer_packet;

Bytes artdmx(std::uint8_t universe_low, std::uint8_t universe_high, std::uint16_t length,
             std::size_t data_bytes) {
  Bytes datagram = testing::artdmx_header(universe_low, universe_high, length);
  for (std::size_t i = 0; i < data_bytes; ++i) datagram.push_back(static_cast<std::uint8_t>(i + 1));
  return datagram;
}

Bytes poll_reply(std::size_t size, std::uint8_t oem_high, std::uint8_t oem_low) {
  Bytes datagram(size, 0);
  const Bytes header = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x21};  // ID, OpPollReply LE
  std::copy(header.begin(), header.end(), datagram.begin());
  datagram[20] = oem_high;  // Oem, BE
  datagram[21] = oem_low;
  return datagram;
}

void put_text(Bytes& datagram, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), datagram.begin() + static_cast<std::ptrdiff_t>(offset));
}

DropReason refusal(const Bytes& datagram) {
  const auto packet = decode_artnet(datagram);
  const auto* reason = std::get_if<DropReason>(&packet);
  return reason ? *reason : DropReason::Count;
}

TEST(ArtNetDecode, DropsShortAndForeignDatagramsWithTheirReason) {
  Bytes seventeen = artdmx(0, 0, 0, 0);
  seventeen.pop_back();
  const std::pair<Bytes, DropReason> cases[] = {
      {{}, DropReason::NotArtNet},
      {Bytes{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00}, DropReason::TooShort},  // 9 bytes
      {Bytes{'A', 'r', 't', '-', 'N', 'e', 't', 'X', 0x00, 0x50},
       DropReason::NotArtNet},                                            // no zero after the letters
      {Bytes{'A', 'r', 't', '-', 'N', 'e', 't'}, DropReason::NotArtNet},  // the letters alone
      {seventeen, DropReason::TooShort},                                  // ArtDmx without Length
  };
  for (const auto& [datagram, reason] : cases) {
    SCOPED_TRACE(datagram.size());
    EXPECT_EQ(refusal(datagram), reason);
  }
}

TEST(ArtNetDecode, ArtDmxSequenceIsHandedOver) {
  const std::vector<std::uint8_t> levels = {1, 2};
  const auto datagram = encode_artdmx(201, 7, levels);
  const auto packet = decode_artnet(datagram);
  ASSERT_TRUE(std::holds_alternative<ArtDmxView>(packet));
  EXPECT_EQ(std::get<ArtDmxView>(packet).sequence, 201);
}

TEST(ArtNetDecode, ArtDmxFrameIsTheDataThatArrived) {
  struct Case {
    const char* name;
    Bytes datagram;
    UniverseId universe;
    std::size_t channels;
  };
  const Case cases[] = {
      {"exactly 18 bytes", artdmx(0, 0, 512, 0), 0, 0},
      {"Length 512, 100 bytes present", artdmx(1, 0, 512, 100), 1, 100},
      {"Length 600, 600 present: no cap at 512", artdmx(2, 0, 600, 600), 2, 600},
      {"Length 0, data following", artdmx(3, 0, 0, 50), 3, 0},
      {"Length 4 of 10", artdmx(4, 0, 4, 10), 4, 4},
      {"Net 1 Sub-Net 0 Universe 5", artdmx(0x05, 0x01, 2, 2), 261, 2},
      {"every bit of the universe", artdmx(0xFF, 0xFF, 1, 1), 65535, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto packet = decode_artnet(c.datagram);
    const auto* dmx = std::get_if<ArtDmxView>(&packet);
    ASSERT_NE(dmx, nullptr);
    EXPECT_EQ(dmx->universe, c.universe);
    ASSERT_EQ(dmx->channels.size(), c.channels);
    if (c.channels > 0) {
      EXPECT_EQ(dmx->channels[0], 1);
    }
  }
}

TEST(ArtNetDecode, PollReplyNeedsAtLeast107Bytes) {
  Bytes reply = poll_reply(107, 0x00, 0xA5);
  put_text(reply, 44, std::string(63, 'L'));
  const auto packet = decode_artnet(reply);
  const auto* info = std::get_if<PollReplyInfo>(&packet);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->long_name, std::string(63, 'L')) << "the long name is what the reply carries";
  EXPECT_EQ(info->oem, "0x00A5");

  EXPECT_EQ(refusal(poll_reply(106, 0, 0)), DropReason::TooShort);
}

TEST(ArtNetDecode, PollReplyNamesAndOem) {
  Bytes reply = poll_reply(239, 0x12, 0x34);
  put_text(reply, 26, "EIGHTEEN-LETTERS!!");   // fills ShortName: no zero byte
  put_text(reply, 44, "Stage \xFF Left\xC3");  // invalid UTF-8 bytes are dropped
  reply[44 + 20] = 0;
  put_text(reply, 44 + 21, "after the zero");
  const auto packet = decode_artnet(reply);
  const auto* info = std::get_if<PollReplyInfo>(&packet);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->short_name, "EIGHTEEN-LETTERS!!");
  EXPECT_EQ(info->long_name, "Stage  Left");
  EXPECT_EQ(info->oem, "0x1234");
}

TEST(ArtNetDecode, OtherOpCodesMeanNothing) {
  for (std::uint16_t opcode : {0x5200 /* ArtSync */, 0x8000 /* ArtTodRequest */, 0x0000, 0xFFFF}) {
    Bytes datagram = artdmx(0, 0, 2, 2);
    datagram[8] = static_cast<std::uint8_t>(opcode & 0xFF);
    datagram[9] = static_cast<std::uint8_t>(opcode >> 8);
    SCOPED_TRACE(opcode);
    EXPECT_EQ(refusal(datagram), DropReason::UnhandledOpCode);
  }
}

// An ArtPoll is understood, not refused: other controllers poll, and the program's own
// broadcast poll comes back to it.
TEST(ArtNetDecode, ArtPollIsAPoll) {
  struct Case {
    const char* name;
    Bytes datagram;
    std::optional<ArtPollInfo> poll;  // nothing: refused as too short
  };
  const auto encoded = encode_artpoll();  // one array: begin and end of two would span nothing
  const Bytes own(encoded.begin(), encoded.end());
  Bytes art_net_4 = peer_packet("artpoll_talktome02");
  art_net_4.resize(22, 0);  // Art-Net 4 adds target Port-Addresses, ESTA and OEM fields
  art_net_4[13] = 0x40;     // DiagPriority
  const Case cases[] = {
      {"a peer's poll", peer_packet("artpoll_talktome02"), ArtPollInfo{0x02, 0x00}},
      {"this program's own", own, ArtPollInfo{0x00, 0x00}},
      {"an Art-Net 4 poll", art_net_4, ArtPollInfo{0x02, 0x40}},
      {"without DiagPriority", Bytes(own.begin(), own.begin() + 13), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto packet = decode_artnet(c.datagram);
    if (c.poll) {
      const auto* poll = std::get_if<ArtPollInfo>(&packet);
      ASSERT_NE(poll, nullptr);
      EXPECT_EQ(*poll, *c.poll);
    } else {
      EXPECT_EQ(refusal(c.datagram), DropReason::TooShort);
    }
  }
}

TEST(ArtNetDecode, PeerDatagrams) {
  EXPECT_EQ(refusal(peer_packet("arttodrequest")), DropReason::UnhandledOpCode);

  // Decoded views point into the datagram, so the datagrams are kept.
  const Bytes short_bytes = peer_packet("artdmx_len4_255_128_0");
  const auto short_dmx = decode_artnet(short_bytes);
  const auto* dmx = std::get_if<ArtDmxView>(&short_dmx);
  ASSERT_NE(dmx, nullptr);
  EXPECT_EQ(dmx->universe, 3);
  EXPECT_EQ(Bytes(dmx->channels.begin(), dmx->channels.end()), (Bytes{255, 128, 0, 0}));

  const Bytes ramp_bytes = peer_packet("artdmx_530_ramp");
  const auto ramp = decode_artnet(ramp_bytes);
  const auto* full = std::get_if<ArtDmxView>(&ramp);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->universe, 3);
  ASSERT_EQ(full->channels.size(), 512u);
  EXPECT_EQ(full->channels[255], 255);
  EXPECT_EQ(full->channels[256], 0);

  const auto reply = decode_artnet(peer_packet("artpollreply_oem0431"));
  const auto* info = std::get_if<PollReplyInfo>(&reply);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->oem, "0x0431");
  EXPECT_FALSE(info->long_name.empty());
  EXPECT_EQ(info->long_name.find('\0'), std::string::npos);
}

TEST(ArtNetEncode, ArtDmxIs530BytesWithTheHeaderFields) {
  const Bytes three = {10, 20, 30};
  const auto datagram = encode_artdmx(7, 300, three);
  EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + 18),
            from_hex("4172742d4e657400"  // ID
                     "0050"              // OpDmx, LE
                     "000e"              // ProtVer 14, BE
                     "07"
                     "00"       // Sequence, Physical
                     "2c01"     // Universe 300, LE
                     "0200"));  // Length 512, BE
  EXPECT_EQ(datagram[18], 10);
  EXPECT_EQ(datagram[20], 30);
  EXPECT_EQ(datagram[21], 0);
  EXPECT_EQ(datagram[529], 0);

  const auto round_trip = decode_artnet(datagram);
  const auto* dmx = std::get_if<ArtDmxView>(&round_trip);
  ASSERT_NE(dmx, nullptr);
  EXPECT_EQ(dmx->universe, 300);
  EXPECT_EQ(dmx->channels.size(), 512u);
}

TEST(ArtNetEncode, ArtPollMatchesAPeersPollButForTalkToMe) {
  const auto poll = encode_artpoll();
  Bytes peer = peer_packet("artpoll_talktome02");
  peer[12] = 0;  // TalkToMe: the monitor asks for nothing special
  EXPECT_EQ(Bytes(poll.begin(), poll.end()), peer);
}

}  // namespace
}  // namespace lumivane
