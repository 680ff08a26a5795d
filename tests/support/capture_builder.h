// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "capture/pcapng_blocks.h"

namespace lumivane::testing {

// One datagram of a capture a test builds.
struct CaptureEntry {
  std::int64_t time_ns = 0;
  UdpEndpoints endpoints;
  std::vector<std::uint8_t> payload;
};

// The bytes of a pcapng file of one raw IPv4 interface holding `entries`, as a recording
// writes them.
inline std::vector<std::uint8_t> pcapng_bytes(const std::vector<CaptureEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  append_section_header(bytes, "Lumivane test");
  append_interface_description(bytes, LinkType::Raw);
  for (const CaptureEntry& entry : entries) {
    append_udp_datagram(bytes, 0, {.time_ns = entry.time_ns, .endpoints = entry.endpoints, .payload = entry.payload});
  }
  return bytes;
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lumivane::testing
