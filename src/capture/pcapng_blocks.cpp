// SPDX-License-Identifier: Apache-2.0
#include "capture/pcapng_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "capture/ipv4_udp.h"
#include "capture/ipv6_udp.h"

namespace lumivane {
namespace {

constexpr std::uint16_t MAJOR_VERSION = 1;
constexpr std::uint16_t MINOR_VERSION = 0;
constexpr std::uint64_t SECTION_LENGTH_UNKNOWN = ~std::uint64_t{0};

constexpr std::uint16_t OPT_ENDOFOPT = 0;
constexpr std::uint16_t SHB_USERAPPL = 4;
constexpr std::uint16_t IF_TSRESOL = 9;
constexpr std::uint8_t NANOSECONDS = 9;  // if_tsresol: 10^-9 s per unit
constexpr std::uint32_t SNAPLEN_UNLIMITED = 0;

// Every block and option is padded to 32 bits.
constexpr std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

template <typename T>
void append_raw(std::vector<std::uint8_t>& out, T value) {
  std::array<std::uint8_t, sizeof(T)> bytes;
  std::memcpy(bytes.data(), &value, sizeof(T));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void append_padded(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.resize(out.size() + padded(bytes.size()) - bytes.size(), 0);
}

void append_option(std::vector<std::uint8_t>& out, std::uint16_t code, std::span<const std::uint8_t> value) {
  append_raw(out, code);
  append_raw(out, static_cast<std::uint16_t>(value.size()));
  append_padded(out, value);
}

// A block is its type, its total length, the body and the total length again.
class Block {
 public:
  Block(std::vector<std::uint8_t>& out, std::uint32_t type) : out_(out), start_(out.size()) {
    append_raw(out_, type);
    append_raw(out_, std::uint32_t{0});  // total length, filled in by the destructor
  }
  ~Block() {
    const auto total = static_cast<std::uint32_t>(out_.size() - start_ + sizeof(std::uint32_t));
    std::memcpy(out_.data() + start_ + sizeof(std::uint32_t), &total, sizeof total);
    append_raw(out_, total);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_;
};

// An enhanced packet block whose frame is `head` followed by `body`, so that a datagram's
// headers and payload need not be put together first.
void append_packet_parts(std::vector<std::uint8_t>& out, std::uint32_t interface_id, std::int64_t time_ns,
                         std::span<const std::uint8_t> head, std::span<const std::uint8_t> body) {
  const Block block(out, PCAPNG_ENHANCED_PACKET);
  const auto stamp = static_cast<std::uint64_t>(std::max<std::int64_t>(time_ns, 0));
  const auto length = static_cast<std::uint32_t>(head.size() + body.size());
  append_raw(out, interface_id);
  append_raw(out, static_cast<std::uint32_t>(stamp >> 32));
  append_raw(out, static_cast<std::uint32_t>(stamp & 0xFFFFFFFF));
  append_raw(out, length);  // captured length
  append_raw(out, length);  // original length
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), body.begin(), body.end());
  out.resize(out.size() + padded(length) - length, 0);
}

}  // namespace

void append_section_header(std::vector<std::uint8_t>& out, std::string_view application) {
  const Block block(out, PCAPNG_SECTION_HEADER);
  append_raw(out, PCAPNG_BYTE_ORDER_MAGIC);
  append_raw(out, MAJOR_VERSION);
  append_raw(out, MINOR_VERSION);
  append_raw(out, SECTION_LENGTH_UNKNOWN);
  const auto* text = reinterpret_cast<const std::uint8_t*>(application.data());
  append_option(out, SHB_USERAPPL, {text, std::min<std::size_t>(application.size(), 0xFFFF)});
  append_option(out, OPT_ENDOFOPT, {});
}

void append_interface_description(std::vector<std::uint8_t>& out, LinkType link_type) {
  const Block block(out, PCAPNG_INTERFACE_DESCRIPTION);
  append_raw(out, static_cast<std::uint16_t>(link_type));
  append_raw(out, std::uint16_t{0});  // reserved
  append_raw(out, SNAPLEN_UNLIMITED);
  const std::array<std::uint8_t, 1> resolution{NANOSECONDS};
  append_option(out, IF_TSRESOL, resolution);
  append_option(out, OPT_ENDOFOPT, {});
}

void append_enhanced_packet(std::vector<std::uint8_t>& out, std::uint32_t interface_id, std::int64_t time_ns,
                            std::span<const std::uint8_t> frame) {
  append_packet_parts(out, interface_id, time_ns, {}, frame);
}

void append_udp_datagram(std::vector<std::uint8_t>& out, std::uint32_t interface_id,
                         const CapturedDatagram& datagram) {
  const auto payload = datagram.payload.first(std::min(datagram.payload.size(), UDP_PAYLOAD_MAX));
  if (const auto& ipv6 = datagram.endpoints.ipv6) {
    std::array<std::uint8_t, IPV6_UDP_HEADERS_SIZE> headers;
    write_ipv6_udp_headers(headers, *ipv6, datagram.endpoints, payload);
    append_packet_parts(out, interface_id, datagram.time_ns, headers, payload);
    return;
  }
  std::array<std::uint8_t, IPV4_UDP_HEADERS_SIZE> headers;
  write_ipv4_udp_headers(headers, datagram.endpoints, payload.size());
  append_packet_parts(out, interface_id, datagram.time_ns, headers, payload);
}

}  // namespace lumivane
