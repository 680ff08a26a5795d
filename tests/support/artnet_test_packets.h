// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumivane::testing {

// The 18-byte ArtDmx header as a peer sends it, field by field, for datagrams the tests
// build themselves (Length is what the header announces, whatever data follows).
inline std::vector<std::uint8_t> artdmx_header(std::uint8_t universe_low, std::uint8_t universe_high,
                                               std::uint16_t length) {
  // clang-format off
  return {'A', 'r', 't', '-', 'N', 'e', 't', 0,                        // ID
          0x00, 0x50,                                                  // OpCode OpDmx, LE
          0x00, 0x0E,                                                  // ProtVer 14, BE
          0x00, 0x00,                                                  // Sequence, Physical
          universe_low, universe_high,                                 // Universe: SubUni, Net (LE)
          static_cast<std::uint8_t>(length >> 8),                      // Length, BE
          static_cast<std::uint8_t>(length & 0xFF)};
  // clang-format on
}

// An ArtDmx datagram: the header for `universe` (a Port-Address) announcing `length`, then `data`.
inline std::vector<std::uint8_t> artdmx_datagram(std::uint16_t universe, std::uint16_t length,
                                                 const std::vector<std::uint8_t>& data) {
  const std::vector<std::uint8_t> header =
      artdmx_header(static_cast<std::uint8_t>(universe & 0xFF), static_cast<std::uint8_t>(universe >> 8), length);
  std::vector<std::uint8_t> datagram(header.size() + data.size());
  std::copy(data.begin(), data.end(), std::copy(header.begin(), header.end(), datagram.begin()));
  return datagram;
}

}  // namespace lumivane::testing
