// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "capture/link_layer.h"
#include "capture/udp_datagram.h"

namespace lumivane {

// The blocks of a pcapng file (the IETF pcapng draft), appended to a byte buffer in this
// machine's byte order, which the section header's byte-order magic declares to readers.
// A recording is one section header, one interface description and an enhanced packet
// block per datagram.

// The block types a recording holds or a reader of one meets, and the section header's
// byte-order magic.
inline constexpr std::uint32_t PCAPNG_SECTION_HEADER = 0x0A0D0D0A;
inline constexpr std::uint32_t PCAPNG_INTERFACE_DESCRIPTION = 0x00000001;
inline constexpr std::uint32_t PCAPNG_OBSOLETE_PACKET = 0x00000002;
inline constexpr std::uint32_t PCAPNG_SIMPLE_PACKET = 0x00000003;
inline constexpr std::uint32_t PCAPNG_ENHANCED_PACKET = 0x00000006;
inline constexpr std::uint32_t PCAPNG_BYTE_ORDER_MAGIC = 0x1A2B3C4D;

// A section header naming the writing application (shb_userappl), section length unknown.
void append_section_header(std::vector<std::uint8_t>& out, std::string_view application);

// An interface whose frames are of `link_type` and whose timestamps are in nanoseconds
// (if_tsresol 9). The first one described is interface 0.
void append_interface_description(std::vector<std::uint8_t>& out, LinkType link_type);

// One frame of interface `interface_id`, at `time_ns` since the Unix epoch.
void append_enhanced_packet(std::vector<std::uint8_t>& out, std::uint32_t interface_id, std::int64_t time_ns,
                            std::span<const std::uint8_t> frame);

// One UDP datagram as an enhanced packet block of a raw IP interface: the IPv4 and UDP
// headers built from its endpoints (IPv6 and UDP for a datagram that came over IPv6), then
// its payload (cut at UDP_PAYLOAD_MAX).
void append_udp_datagram(std::vector<std::uint8_t>& out, std::uint32_t interface_id, const CapturedDatagram& datagram);

}  // namespace lumivane
