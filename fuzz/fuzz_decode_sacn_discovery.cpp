// SPDX-License-Identifier: Apache-2.0
// Any datagram on the sACN port, read for universe discovery: a page is accepted exactly
// when identifier, vectors and lengths fit, every layer arrived whole, and its list is the
// datagram's own bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "wire/sacn_codec.h"

using namespace lumivane;
using fuzz::be;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const auto packet = decode_sacn(datagram);

  const bool header =
      size >= SACN_DISCOVERY_LIST_OFFSET &&
      std::equal(ACN_PACKET_IDENTIFIER.begin(), ACN_PACKET_IDENTIFIER.end(),
                 data + SACN_PACKET_IDENTIFIER_OFFSET) &&
      be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_EXTENDED &&
      be(datagram, SACN_FRAMING_VECTOR_OFFSET, 4) == VECTOR_E131_EXTENDED_DISCOVERY &&
      be(datagram, SACN_DISCOVERY_VECTOR_OFFSET, 4) == VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST;
  const std::size_t layer = header ? (be(datagram, SACN_DISCOVERY_FLAGS_LENGTH_OFFSET, 2) & 0x0FFF) : 0;
  const bool length_fits = layer >= SACN_DISCOVERY_LAYER_HEADER_SIZE &&
                           (layer - SACN_DISCOVERY_LAYER_HEADER_SIZE) % 2 == 0 &&
                           (layer - SACN_DISCOVERY_LAYER_HEADER_SIZE) / 2 <= SACN_DISCOVERY_MAX_UNIVERSES &&
                           data[SACN_DISCOVERY_PAGE_OFFSET] <= data[SACN_DISCOVERY_LAST_PAGE_OFFSET];
  // Each layer's length counts from its own flags-and-length field; none may reach past the end.
  const auto arrived_whole = [&](std::size_t at) { return at + (be(datagram, at, 2) & 0x0FFF) <= size; };
  const bool whole = header && arrived_whole(SACN_ROOT_FLAGS_LENGTH_OFFSET) &&
                     arrived_whole(SACN_FRAMING_FLAGS_LENGTH_OFFSET) &&
                     arrived_whole(SACN_DISCOVERY_FLAGS_LENGTH_OFFSET);

  const auto* page = std::get_if<SacnDiscoveryPage>(&packet);
  if (page == nullptr) {
    require(!(header && length_fits && whole), "a well-formed discovery page was dropped");
    return 0;
  }
  require(header && length_fits && whole, "a page only from identifier, vectors and lengths that fit");
  require(page->page == data[SACN_DISCOVERY_PAGE_OFFSET] &&
              page->last_page == data[SACN_DISCOVERY_LAST_PAGE_OFFSET],
          "page and last page are bytes 118 and 119");
  require(std::equal(page->cid.begin(), page->cid.end(), data + SACN_CID_OFFSET), "CID is bytes 22-37");
  require(page->universe_list.empty() || page->universe_list.data() == data + SACN_DISCOVERY_LIST_OFFSET,
          "the list is the datagram's own bytes from byte 120 on");
  require(page->universe_list.size() == layer - SACN_DISCOVERY_LAYER_HEADER_SIZE, "the list as announced, whole");
  for (std::size_t i = 0; i < page->universe_count(); ++i) {
    require(page->universe(i) == be(datagram, SACN_DISCOVERY_LIST_OFFSET + 2 * i, 2),
            "universe numbers are BE");
  }
  return 0;
}
