// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_frames.h"

#include <algorithm>
#include <array>
#include <limits>

namespace lumivane {

namespace {

// Reads classic pcap and pcapng streams as one sequence of timed frames. CaptureFrames::open()
// looks at the first four bytes, then checks the classic header itself or lets Pcapng::start()
// read as far as the first interface, so that the link type is known before a frame is asked for.
// Both readers fetch bytes through CaptureFrames::read(), which keeps position_ and tells a clean
// end from a cut record, and both reuse buffer_, so a frame lasts only until the next is read. The
// first call of damaged() fixes the reason and ends the sequence.
constexpr std::uint32_t PCAP_MICROSECONDS = 0xA1B2C3D4;
constexpr std::uint32_t PCAP_NANOSECONDS = 0xA1B23C4D;
constexpr std::uint32_t PCAPNG_SECTION = 0x0A0D0D0A;
constexpr std::uint32_t PCAPNG_BYTE_ORDER = 0x1A2B3C4D;
constexpr std::uint32_t PCAPNG_INTERFACE = 1;
constexpr std::uint32_t PCAPNG_OLD_PACKET = 2;
constexpr std::uint32_t PCAPNG_SIMPLE_PACKET = 3;
constexpr std::uint32_t PCAPNG_ENHANCED_PACKET = 6;
constexpr std::uint16_t OPTION_END = 0;
constexpr std::uint16_t IF_TSRESOL = 9;
constexpr std::uint16_t IF_TSOFFSET = 14;
// The largest frame a classic pcap record may hold (what capture tools take at most of any
// link type), and the largest pcapng block: a length past these is damage, not a frame.
constexpr std::uint32_t FRAME_MAX = 262144;
constexpr std::uint32_t BLOCK_MAX = 16 * 1024 * 1024;
// The link-type field of a classic pcap header carries FCS flags above the type itself.
constexpr std::uint32_t LINK_TYPE_BITS = 0x03FFFFFF;

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
// Seconds beyond what nanoseconds since 1970 can count in 64 bits (past the year 2262)
// are held at the last second that can.
constexpr std::int64_t LAST_SECOND = std::numeric_limits<std::int64_t>::max() / NS_PER_SECOND - 1;

// Both parts are clamped so that the sum fits: the largest is 9223372035 s and 999999999 ns, just
// under the signed 64-bit limit. Negative seconds become 0.
std::int64_t nanoseconds_of(std::int64_t seconds, std::int64_t nanoseconds) {
  return std::clamp<std::int64_t>(seconds, 0, LAST_SECOND) * NS_PER_SECOND +
         std::clamp<std::int64_t>(nanoseconds, 0, NS_PER_SECOND - 1);
}

// Fields of a file in its own byte order.
struct Order {
  bool big_endian = false;
  std::uint16_t u16(const std::uint8_t* p) const {
    return big_endian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  // Bytes 00 00 01 00 give 256 in big-endian order and 65536 in little-endian order. The copies
  // are unsigned so that a top byte of 0x80 or more does not shift into an int's sign bit.
  std::uint32_t u32(const std::uint8_t* p) const {
    const std::uint32_t a = p[0], b = p[1], c = p[2], d = p[3];
    return big_endian ? a << 24 | b << 16 | c << 8 | d : d << 24 | c << 16 | b << 8 | a;
  }
  std::uint64_t u64(const std::uint8_t* p) const {
    return big_endian ? std::uint64_t{u32(p)} << 32 | u32(p + 4) : std::uint64_t{u32(p + 4)} << 32 | u32(p);
  }
};

std::uint32_t little_endian_u32(const std::uint8_t* p) { return Order{false}.u32(p); }

class ClassicPcap final : public CaptureFrames {
 public:
  ClassicPcap(std::unique_ptr<CaptureBytes> bytes, Order order, bool nanoseconds, std::uint32_t link_type)
      : CaptureFrames(std::move(bytes)), order_(order), nanoseconds_(nanoseconds) {
    link_type_ = link_type;
    // open() took the 24 header bytes straight from the source, past the count that read() keeps,
    // so counting starts after them.
    position_ = offset_ = 24;
  }

  std::optional<CaptureFrame> next() override {
    if (damage_) return std::nullopt;
    offset_ = position_;
    std::array<std::uint8_t, 16> header;
    if (!read(header, true)) return std::nullopt;
    const std::uint32_t seconds = order_.u32(&header[0]);
    const std::uint32_t fraction = order_.u32(&header[4]);
    const std::uint32_t captured = order_.u32(&header[8]);
    // Tested before the resize, so that a corrupt length cannot ask for gigabytes.
    if (captured > FRAME_MAX) {
      damaged("a frame of " + std::to_string(captured) + " bytes, more than a capture holds");
      return std::nullopt;
    }
    buffer_.resize(captured);
    if (!read(buffer_)) return std::nullopt;
    // 250000 microseconds become 250000000 ns. A fraction of a second or more, as a corrupt file
    // may hold, is widened without overflow and cut to 999999999 by nanoseconds_of().
    const std::int64_t sub = nanoseconds_ ? std::int64_t{fraction} : std::int64_t{fraction} * 1000;
    return CaptureFrame{nanoseconds_of(seconds, sub), buffer_};
  }

 private:
  Order order_;
  bool nanoseconds_;
};

// Walks the blocks of a pcapng file. Section and interface blocks change the state (order_,
// interfaces_) that later packet blocks are read with, so blocks must be taken strictly in file
// order.
class Pcapng final : public CaptureFrames {
 public:
  explicit Pcapng(std::unique_ptr<CaptureBytes> bytes) : CaptureFrames(std::move(bytes)) {}

  // Reads the first section's header and the blocks up to its first interface, which
  // gives the frames' link type.
  std::optional<std::string> start() {
    while (!damage_ && interfaces_.empty()) {
      const auto block = read_block();
      if (!block) return damage_ ? *damage_ : "it holds no interface";
      if (block->type == PCAPNG_INTERFACE) {
        add_interface(block->body);
      } else if (is_packet(block->type)) {
        return "a packet before any interface";
      }
    }
    if (damage_) return *damage_;
    return std::nullopt;
  }

  // Blocks that are not packets are consumed on the way to the next one; a section header has
  // already taken effect inside read_block(). Damage from add_interface() ends the loop at its
  // condition.
  std::optional<CaptureFrame> next() override {
    while (!damage_) {
      const auto block = read_block();
      if (!block) return std::nullopt;
      if (block->type == PCAPNG_INTERFACE) {
        add_interface(block->body);
      } else if (block->type == PCAPNG_ENHANCED_PACKET || block->type == PCAPNG_OLD_PACKET) {
        return packet(block->type, block->body);
      } else if (block->type == PCAPNG_SIMPLE_PACKET) {
        return simple_packet(block->body);
      }
    }
    return std::nullopt;
  }

 private:
  // The defaults stand for options the block leaves out: microsecond stamps and no offset. A
  // snap_length of 0 means no limit.
  struct Interface {
    std::uint64_t units_per_second = 1'000'000;
    std::int64_t offset_seconds = 0;
    std::uint32_t snap_length = 0;
  };
  struct Block {
    std::uint32_t type;
    std::span<const std::uint8_t> body;  // without the type and the two lengths
  };

  static bool is_packet(std::uint32_t type) {
    return type == PCAPNG_ENHANCED_PACKET || type == PCAPNG_OLD_PACKET || type == PCAPNG_SIMPLE_PACKET;
  }

  std::optional<Block> read_block() {
    offset_ = position_;
    std::array<std::uint8_t, 8> head;
    if (!read(head, true)) return std::nullopt;
    // order_ may still be that of the previous section, so the type is tested without it.
    const bool section = little_endian_u32(&head[0]) == PCAPNG_SECTION;
    std::array<std::uint8_t, 4> magic{};
    if (section) {
      // A section says its own byte order, in the field after the block's length.
      if (!read(magic)) return std::nullopt;
      if (little_endian_u32(magic.data()) == PCAPNG_BYTE_ORDER) {
        order_.big_endian = false;
      } else if (Order{true}.u32(magic.data()) == PCAPNG_BYTE_ORDER) {
        order_.big_endian = true;
      } else {
        damaged("a section header of no known byte order");
        return std::nullopt;
      }
    }
    const std::uint32_t type = order_.u32(&head[0]);
    const std::uint32_t length = order_.u32(&head[4]);
    // 12 bytes are the type and the two lengths; a section needs 16 more for its fixed fields, so
    // at least 28. The bounds also keep length - 8 from wrapping and limit the buffer.
    if (length < 12 + (section ? 16u : 0u) || length % 4 != 0 || length > BLOCK_MAX) {
      damaged("a block of " + std::to_string(length) + " bytes, which no block can be");
      return std::nullopt;
    }
    const std::size_t already = section ? 4 : 0;
    // A section's magic is already read, so it is put back in front and body offsets count alike
    // for every block. A 28-byte section gives a buffer of 20: 4 copied and 16 read, the last 4
    // being the second length.
    buffer_.resize(length - 8);
    if (section) std::copy(magic.begin(), magic.end(), buffer_.begin());
    if (!read(std::span(buffer_).subspan(already))) return std::nullopt;
    if (order_.u32(&buffer_[buffer_.size() - 4]) != length) {
      damaged("a block whose two lengths differ");
      return std::nullopt;
    }
    const std::span<const std::uint8_t> body(buffer_.data(), buffer_.size() - 4);
    if (section && !start_section(body)) return std::nullopt;
    return Block{type, body};
  }

  // read_block() has made sure of at least 16 body bytes. seen_interface_ and link_type_ outlive
  // the section, so one link type holds for the whole file.
  bool start_section(std::span<const std::uint8_t> body) {
    const std::uint16_t major = order_.u16(&body[4]);
    if (major != 1) {
      damaged("a section of pcapng version " + std::to_string(major) + ", not 1");
      return false;
    }
    interfaces_.clear();  // interface numbers count afresh in every section
    return true;
  }

  // The interface is stored only once all its options have passed; an early return leaves the list
  // as it was and notes the damage.
  void add_interface(std::span<const std::uint8_t> body) {
    if (body.size() < 8) return damaged("an interface block too short for its fields");
    const std::uint32_t link_type = order_.u16(&body[0]);
    if (!seen_interface_) {
      link_type_ = link_type;
      seen_interface_ = true;
    } else if (link_type != link_type_) {
      return damaged("an interface of link type " + std::to_string(link_type) + ", where the first is of " +
                     std::to_string(link_type_));
    }
    Interface interface;
    interface.snap_length = order_.u32(&body[4]);
    for (std::size_t at = 8; at + 4 <= body.size();) {
      const std::uint16_t code = order_.u16(&body[at]);
      const std::uint16_t size = order_.u16(&body[at + 2]);
      if (code == OPTION_END) break;
      const std::size_t value = at + 4;
      if (size > body.size() - value) return damaged("an interface option longer than its block");
      if (code == IF_TSRESOL && size >= 1) {
        const std::uint8_t resolution = body[value];
        const unsigned exponent = resolution & 0x7F;
        // The top bit picks the base: 9 gives 10^9 units a second, 0x8A gives 2^10. The limits 63
        // and 19 are the largest powers that fit in 64 bits, and the result is never 0, so
        // time_of() can divide by it.
        if (resolution & 0x80) {
          if (exponent > 63) return damaged("a stamp resolution of 2^-" + std::to_string(exponent));
          interface.units_per_second = std::uint64_t{1} << exponent;
        } else {
          if (exponent > 19) return damaged("a stamp resolution of 10^-" + std::to_string(exponent));
          interface.units_per_second = 1;
          for (unsigned i = 0; i < exponent; ++i) interface.units_per_second *= 10;
        }
      } else if (code == IF_TSOFFSET && size >= 8) {
        interface.offset_seconds = static_cast<std::int64_t>(order_.u64(&body[value]));
      }
      // Values are padded to four bytes: a 1-byte value at 12 puts the next option at 16.
      at = value + (std::size_t{size} + 3) / 4 * 4;
    }
    interfaces_.push_back(interface);
  }

  const Interface* interface_of(std::uint32_t id) {
    if (id < interfaces_.size()) return &interfaces_[id];
    damaged("a packet of interface " + std::to_string(id) + ", which the section does not describe");
    return nullptr;
  }

  // With 1000000 units a second, a stamp of 1500000 splits into 1 s and 500000 units, which become
  // 500000000 ns.
  std::int64_t time_of(const Interface& interface, std::uint64_t stamp) const {
    const std::uint64_t units = interface.units_per_second;
    const std::uint64_t seconds = stamp / units;
    const std::uint64_t fraction = stamp % units;
    // fraction * 10^9 may not fit in 64 bits where the units are finer than nanoseconds.
    __extension__ using Wide = unsigned __int128;
    const auto nanoseconds = static_cast<std::int64_t>(Wide{fraction} * NS_PER_SECOND / units);
    const std::int64_t whole = seconds > static_cast<std::uint64_t>(LAST_SECOND) ? LAST_SECOND
                                                                                  : static_cast<std::int64_t>(seconds);
    // Compared by subtraction, because the sum might overflow. A sum below zero, such as 3 s with
    // an offset of -10, is raised to 0 by nanoseconds_of().
    const std::int64_t shifted = interface.offset_seconds > 0 && whole > LAST_SECOND - interface.offset_seconds
                                     ? LAST_SECOND
                                     : whole + interface.offset_seconds;
    return nanoseconds_of(shifted, nanoseconds);
  }

  // An enhanced packet block, or the obsolete packet block it replaced (whose interface
  // field is 16 bits, followed by a drop count).
  std::optional<CaptureFrame> packet(std::uint32_t type, std::span<const std::uint8_t> body) {
    if (body.size() < 20) {
      damaged("a packet block too short for its fields");
      return std::nullopt;
    }
    const std::uint32_t id = type == PCAPNG_OLD_PACKET ? order_.u16(&body[0]) : order_.u32(&body[0]);
    const Interface* interface = interface_of(id);
    if (!interface) return std::nullopt;
    // The high half comes first in either byte order, which is why u64() does not serve here.
    const std::uint64_t stamp = std::uint64_t{order_.u32(&body[4])} << 32 | order_.u32(&body[8]);
    const std::uint32_t captured = order_.u32(&body[12]);
    // The body has at least 20 bytes here, so the subtraction cannot wrap; a body of 60 admits up
    // to 40 captured bytes.
    if (captured > body.size() - 20) {
      damaged("a frame of " + std::to_string(captured) + " bytes in a block that holds fewer");
      return std::nullopt;
    }
    return CaptureFrame{time_of(*interface, stamp), body.subspan(20, captured)};
  }

  // A simple packet block: interface 0, no stamp, the frame cut at the interface's snap length.
  std::optional<CaptureFrame> simple_packet(std::span<const std::uint8_t> body) {
    if (body.size() < 4) {
      damaged("a packet block too short for its fields");
      return std::nullopt;
    }
    const Interface* interface = interface_of(0);
    if (!interface) return std::nullopt;
    // The block gives the original length, not the captured one, so the smallest of three applies:
    // 61 original bytes in a 68-byte body give 61, not the 64 that include padding.
    std::size_t captured = std::min<std::size_t>(order_.u32(&body[0]), body.size() - 4);
    if (interface->snap_length != 0) captured = std::min<std::size_t>(captured, interface->snap_length);
    return CaptureFrame{0, body.subspan(4, captured)};
  }

  Order order_;
  std::vector<Interface> interfaces_;
  bool seen_interface_ = false;
};

}  // namespace

// An empty span succeeds without touching the source, so a frame of 0 bytes is valid. The source
// is asked once, relying on CaptureBytes::read() to fall short only at the end. For a 16-byte
// header with whole_or_none, 0 bytes return false quietly and 10 note damage.
bool CaptureFrames::read(std::span<std::uint8_t> into, bool whole_or_none) {
  const std::size_t got = into.empty() ? 0 : bytes_->read(into);
  position_ += got;
  if (got == into.size()) return true;
  if (got > 0 || !whole_or_none) {
    damaged("the file ends inside a record, " + std::to_string(got) + " of its " + std::to_string(into.size()) +
            " bytes there");
  }
  return false;
}

void CaptureFrames::damaged(std::string why) {
  if (!damage_) damage_ = std::move(why);
}

std::variant<std::unique_ptr<CaptureFrames>, std::string> CaptureFrames::open(std::unique_ptr<CaptureBytes> bytes) {
  // The first four bytes tell the format: the pcapng section's type reads the same in
  // either order, a classic pcap magic number tells its order and resolution.
  std::array<std::uint8_t, 24> header{};
  const std::size_t got = bytes->read(std::span(header).first(4));
  if (got < 4) return "only " + std::to_string(got) + " bytes, too few for a capture's header";
  const std::uint32_t magic = little_endian_u32(header.data());
  if (magic == PCAPNG_SECTION) {
    // Gives the four bytes already consumed back to Pcapng, which reads its section header from
    // the start and so counts position_ from 0.
    struct Prefixed final : CaptureBytes {
      Prefixed(std::array<std::uint8_t, 4> first, std::unique_ptr<CaptureBytes> rest)
          : first_(first), rest_(std::move(rest)) {}
      std::size_t read(std::span<std::uint8_t> into) override {
        std::size_t given = 0;
        while (used_ < first_.size() && given < into.size()) into[given++] = first_[used_++];
        return given + (given < into.size() ? rest_->read(into.subspan(given)) : 0);
      }
      std::array<std::uint8_t, 4> first_;
      std::size_t used_ = 0;
      std::unique_ptr<CaptureBytes> rest_;
    };
    auto frames = std::make_unique<Pcapng>(
        std::make_unique<Prefixed>(std::array<std::uint8_t, 4>{header[0], header[1], header[2], header[3]},
                                   std::move(bytes)));
    if (auto refusal = frames->start()) return "pcapng: " + *refusal;
    return std::unique_ptr<CaptureFrames>(std::move(frames));
  }
  Order order;
  bool nanoseconds = false;
  if (magic == PCAP_MICROSECONDS || magic == PCAP_NANOSECONDS) {
    nanoseconds = magic == PCAP_NANOSECONDS;
  } else if (Order{true}.u32(header.data()) == PCAP_MICROSECONDS || Order{true}.u32(header.data()) == PCAP_NANOSECONDS) {
    // Bytes A1 B2 C3 D4 read as 0xD4C3B2A1 in little-endian order and match only when read the
    // other way, which makes the file big-endian.
    order.big_endian = true;
    nanoseconds = Order{true}.u32(header.data()) == PCAP_NANOSECONDS;
  } else {
    return "it begins with neither a pcap nor a pcapng header";
  }
  // Continues after the four bytes already there, so offsets into header count from the start of
  // the file.
  const std::size_t rest = bytes->read(std::span(header).subspan(4));
  if (rest < header.size() - 4) return "pcap: the file ends inside its header";
  const std::uint16_t major = order.u16(&header[4]);
  if (major != 2) return "pcap: version " + std::to_string(major) + ", not 2";
  const std::uint32_t link_type = order.u32(&header[20]) & LINK_TYPE_BITS;
  return std::unique_ptr<CaptureFrames>(std::make_unique<ClassicPcap>(std::move(bytes), order, nanoseconds, link_type));
}

}  // namespace lumivane
