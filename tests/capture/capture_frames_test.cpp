// SPDX-License-Identifier: Apache-2.0
// The capture format reader over bytes in memory: pcapng's byte orders, sections, stamp
// resolutions and block kinds, and where and why a damaged or foreign file stops it.
#include "capture/capture_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds the whole file in memory and hands it out through the CaptureBytes interface, so a test
// can write exactly the bytes it wants read.
class MemoryBytes final : public CaptureBytes {
 public:
  explicit MemoryBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  // Gives fewer bytes than asked for at the end, and 0 from then on. at_ never passes the size, so
  // the subtraction cannot wrap.
  std::size_t read(std::span<std::uint8_t> into) override {
    const std::size_t count = std::min(into.size(), bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
    at_ += count;
    return count;
  }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
};

// pcapng blocks written field by field in either byte order.
class Pcapng {
 public:
  explicit Pcapng(bool big_endian) : big_endian_(big_endian) {}

  // The type 0x0A0D0D0A reads the same in either byte order, so a reader can spot a section before
  // it knows the order. The magic 0x1A2B3C4D that opens the body then shows which order was used.
  // The two 0xFFFFFFFF halves make a section length of -1, meaning not given.
  Pcapng& section(std::uint16_t major = 1) {
    Bytes body;
    put(body, 0x1A2B3C4D, 4);
    put(body, major, 2);
    put(body, 0, 2);
    put(body, 0xFFFFFFFF, 4);
    put(body, 0xFFFFFFFF, 4);
    return block(0x0A0D0D0A, body);
  }
  // An interface with optional if_tsresol and if_tsoffset.
  Pcapng& interface(std::uint16_t link_type, int resolution = -1, std::int64_t offset_seconds = 0,
                    std::uint32_t snap_length = 0) {
    Bytes body;
    put(body, link_type, 2);
    put(body, 0, 2);
    put(body, snap_length, 4);
    // A negative resolution leaves the option out, so the default applies. The value is one byte
    // long, but the option is padded to four.
    if (resolution >= 0) {
      put(body, 9, 2);
      put(body, 1, 2);
      body.insert(body.end(), {static_cast<std::uint8_t>(resolution), 0, 0, 0});
    }
    if (offset_seconds != 0) {
      put(body, 14, 2);
      put(body, 8, 2);
      const auto value = static_cast<std::uint64_t>(offset_seconds);
      // Unlike a packet's stamp, this is one 64-bit number in the section's byte order, so the
      // order of its halves changes too.
      if (big_endian_) {
        put(body, static_cast<std::uint32_t>(value >> 32), 4);
        put(body, static_cast<std::uint32_t>(value), 4);
      } else {
        put(body, static_cast<std::uint32_t>(value), 4);
        put(body, static_cast<std::uint32_t>(value >> 32), 4);
      }
    }
    put(body, 0, 4);  // end of options
    return block(1, body);
  }
  Pcapng& packet(std::uint32_t interface, std::uint64_t stamp, const Bytes& frame, std::uint32_t type = 6) {
    Bytes body;
    // The obsolete block has a 16-bit interface and a 16-bit drop count where the enhanced one has
    // a 32-bit interface. The fields after that match.
    if (type == 2) {
      put(body, interface, 2);
      put(body, 0, 2);  // drops
    } else {
      put(body, interface, 4);
    }
    // The stamp's high half comes first in both byte orders; only the bytes within each half
    // change order.
    put(body, static_cast<std::uint32_t>(stamp >> 32), 4);
    put(body, static_cast<std::uint32_t>(stamp), 4);
    put(body, static_cast<std::uint32_t>(frame.size()), 4);
    put(body, static_cast<std::uint32_t>(frame.size()), 4);
    body.insert(body.end(), frame.begin(), frame.end());
    return block(type, body);
  }
  // Holds neither an interface nor a captured length, so a reader has to work out the frame's
  // length from the original length and the interface's snap length.
  Pcapng& simple_packet(std::uint32_t original_length, const Bytes& frame) {
    Bytes body;
    put(body, original_length, 4);
    body.insert(body.end(), frame.begin(), frame.end());
    return block(3, body);
  }
  // Pads the body to a multiple of four and writes the total length on both sides of it. A
  // one-byte frame in an enhanced packet makes a body of 21 bytes, padded to 24, and a length of
  // 36 with the 12 bytes of type and lengths.
  Pcapng& block(std::uint32_t type, Bytes body) {
    body.resize((body.size() + 3) / 4 * 4, 0);
    const auto length = static_cast<std::uint32_t>(body.size() + 12);
    put(out, type, 4);
    put(out, length, 4);
    out.insert(out.end(), body.begin(), body.end());
    put(out, length, 4);
    return *this;
  }
  Bytes out;

 private:
  // Writes the low size bytes of value: for four bytes the shifts are 24, 16, 8, 0 in big-endian
  // order and 0, 8, 16, 24 in little-endian.
  void put(Bytes& to, std::uint32_t value, int size) const {
    for (int i = 0; i < size; ++i) {
      const int shift = big_endian_ ? 8 * (size - 1 - i) : 8 * i;
      to.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  bool big_endian_;
};

std::variant<std::unique_ptr<CaptureFrames>, std::string> open_bytes(Bytes bytes) {
  return CaptureFrames::open(std::make_unique<MemoryBytes>(std::move(bytes)));
}

// A refusal is recorded as a failure with its reason but does not end the test, so callers must
// check for null before using the result.
std::unique_ptr<CaptureFrames> must_open(Bytes bytes) {
  auto opened = open_bytes(std::move(bytes));
  if (const auto* why = std::get_if<std::string>(&opened)) ADD_FAILURE() << *why;
  return std::holds_alternative<std::string>(opened) ? nullptr
                                                     : std::move(std::get<std::unique_ptr<CaptureFrames>>(opened));
}

struct Read {
  std::int64_t time_ns;
  Bytes bytes;
  friend bool operator==(const Read&, const Read&) = default;
};

// Stops at the end of the file and at damage alike, so a test that cares which it was must ask
// damage() afterwards.
std::vector<Read> read_all(CaptureFrames& frames) {
  std::vector<Read> read;
  while (const auto frame = frames.next()) read.push_back({frame->time_ns, Bytes(frame->bytes.begin(), frame->bytes.end())});
  return read;
}

constexpr std::int64_t S = 1'000'000'000;

TEST(CaptureFrames, PcapngSectionsInEitherByteOrderEachWithInterfacesOfTheirOwnResolution) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    Pcapng file(big_endian);
    file.section()
        .interface(1)                        // microseconds, the default
        .interface(1, 0x80 | 10, 100)        // 2^-10 s, 100 s later
        .block(5, Bytes(12, 0))              // interface statistics: passed over
        .packet(0, 1'700'000'000'000'123, {1, 2, 3})
        .packet(1, 1024 * 5 + 512, {4})      // 5.5 s + 100 s
        .section()
        .interface(1, 3)                     // milliseconds; interface 0 of the new section
        .block(0x00000BAD, Bytes(8, 7))      // a custom block: passed over
        .packet(0, 2'500, {5, 6}, 2)         // the obsolete packet block
        .section()
        .interface(1, 19);                   // 10^-19 s: units finer than nanoseconds
    // This stamp is too large for a signed 64-bit integer and fits only an unsigned one. The
    // digits below a nanosecond are dropped.
    file.packet(0, 12'345'678'901'234'567'890ull, {7});  // 1.234567890123456789 s
    auto frames = must_open(file.out);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->link_type(), 1u);
    // In the third frame, 2'500 counts milliseconds and gives 2.5 s. Had the first section's
    // interface 0 still applied, it would have counted microseconds.
    EXPECT_EQ(read_all(*frames), (std::vector<Read>{{1'700'000'000 * S + 123'000, {1, 2, 3}},
                                                    {105 * S + S / 2, {4}},
                                                    {2 * S + S / 2, {5, 6}},
                                                    {1 * S + 234'567'890, {7}}}));
    EXPECT_FALSE(frames->damage());
  }
}

TEST(CaptureFrames, ASimplePacketHasNoStampAndIsCutAtTheSnapLength) {
  Pcapng file(false);
  // The block carries all five bytes, but the interface's snap length of 3 limits the frame to the
  // first three.
  file.section().interface(228, 9, 0, 3).simple_packet(5, {1, 2, 3, 4, 5});
  auto frames = must_open(file.out);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->link_type(), 228u);
  EXPECT_EQ(read_all(*frames), (std::vector<Read>{{0, {1, 2, 3}}}));
}

TEST(CaptureFrames, ClassicPcapLinkTypeLeavesOutTheFcsFlags) {
  // The last four bytes are 0x14000001 in little-endian order: link type 1 with flags in the top
  // byte. No record follows, which is a normal end and not damage.
  Bytes header{0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0x14};
  auto frames = must_open(header);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->link_type(), 1u);
  EXPECT_FALSE(frames->next());
  EXPECT_FALSE(frames->damage());
}

TEST(CaptureFrames, DamageSaysWhyAndWhereTheDamagedRecordStarts) {
  const auto good = [] {
    Pcapng file(false);
    file.section().interface(1).packet(0, 1, {1, 2, 3, 4});
    return file;
  };
  // Each case adds its damage after the same good blocks, so this is the offset where every
  // damaged record starts.
  const std::size_t after_first = good().out.size();
  struct Case {
    std::string name;
    Bytes file;
    std::string why;
  };
  std::vector<Case> cases;
  cases.push_back({"undescribed interface", good().packet(2, 1, {1}).out,
                   "a packet of interface 2, which the section does not describe"});
  cases.push_back({"other link type", good().interface(101).out, "an interface of link type 101, where the first is of 1"});
  Bytes cut = good().packet(0, 1, {1, 2, 3, 4}).out;
  // The packet block is 36 bytes long, and 30 are left. The message leaves out the 8 bytes of type
  // and length: 22 of 28.
  cut.resize(cut.size() - 6);
  cases.push_back({"cut", cut, "the file ends inside a record, 22 of its 28 bytes there"});
  Bytes lengths = good().packet(0, 1, {1}).out;
  // Changes the high byte of the trailing length, so it no longer matches the leading one.
  lengths.back() = 0x7F;
  cases.push_back({"lengths differ", lengths, "a block whose two lengths differ"});
  Bytes odd = good().out;
  // Only a type and a length of 13, with no body. The length has to be rejected before the body is
  // read, or the message would be about a cut file.
  odd.insert(odd.end(), {6, 0, 0, 0, 13, 0, 0, 0});
  cases.push_back({"odd length", odd, "a block of 13 bytes, which no block can be"});
  Pcapng overrun = good();
  // Written by hand because packet() always states the frame's true size. Here both lengths say 9
  // while only 4 bytes follow.
  overrun.block(6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4});
  cases.push_back({"frame overruns block", overrun.out, "a frame of 9 bytes in a block that holds fewer"});
  cases.push_back({"newer section", good().section(2).out, "a section of pcapng version 2, not 1"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto frames = must_open(c.file);
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->next());
    EXPECT_FALSE(frames->next());
    EXPECT_EQ(frames->damage(), c.why);
    EXPECT_EQ(frames->offset(), after_first);
    // Damage is final: asking again does not resume behind the bad record.
    EXPECT_FALSE(frames->next());
  }
}

TEST(CaptureFrames, RefusesWhatIsNoCaptureItCanRead) {
  struct Case {
    std::string name;
    Bytes file;
    std::string why;
  };
  Pcapng no_interface(false);
  no_interface.section();
  Pcapng packet_first(false);
  packet_first.section().packet(0, 1, {1});
  Bytes classic_v1{0xD4, 0xC3, 0xB2, 0xA1, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0};
  // Six bytes are enough to recognise the big-endian pcap magic, but not to fill the 24-byte
  // header.
  Bytes short_header{0xA1, 0xB2, 0xC3, 0xD4, 0, 2};
  for (const auto& c : {Case{"empty", {}, "only 0 bytes, too few for a capture's header"},
                        Case{"text", {'h', 'e', 'l', 'l', 'o'}, "it begins with neither a pcap nor a pcapng header"},
                        Case{"no interface", no_interface.out, "pcapng: it holds no interface"},
                        Case{"packet first", packet_first.out, "pcapng: a packet before any interface"},
                        Case{"pcap version 1", classic_v1, "pcap: version 1, not 2"},
                        Case{"short pcap header", short_header, "pcap: the file ends inside its header"}}) {
    SCOPED_TRACE(c.name);
    const auto opened = open_bytes(c.file);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened), c.why);
  }
}

TEST(CaptureFrames, AClassicRecordLongerThanAnyCaptureIsDamage) {
  Bytes file{0xA1, 0xB2, 0xC3, 0xD4, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1};
  // Both lengths are 0x00100000, and no frame bytes follow. The size must be checked before the
  // frame is read for this message to appear instead of one about a cut record.
  file.insert(file.end(), {0, 0, 0, 1, 0, 0, 0, 2, 0, 0x10, 0, 0, 0, 0x10, 0, 0});  // 1 MiB captured
  auto frames = must_open(file);
  ASSERT_TRUE(frames);
  EXPECT_FALSE(frames->next());
  EXPECT_EQ(frames->damage(), "a frame of 1048576 bytes, more than a capture holds");
  // The record starts right after the 24-byte file header.
  EXPECT_EQ(frames->offset(), 24u);
}

}  // namespace
}  // namespace lumivane
