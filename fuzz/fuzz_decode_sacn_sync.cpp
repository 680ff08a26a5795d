// SPDX-License-Identifier: Apache-2.0
// Any datagram on the sACN port, read for synchronisation: a sync packet is accepted exactly
// when identifier, vectors and size fit, both layers arrived whole and its sync address is a
// universe (1-63999), and its fields are the datagram's own bytes.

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

  const bool header = size >= SACN_SYNC_PACKET_SIZE &&
                      std::equal(ACN_PACKET_IDENTIFIER.begin(), ACN_PACKET_IDENTIFIER.end(),
                                 data + SACN_PACKET_IDENTIFIER_OFFSET) &&
                      be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_EXTENDED &&
                      be(datagram, SACN_FRAMING_VECTOR_OFFSET, 4) == VECTOR_E131_EXTENDED_SYNCHRONIZATION;
  const auto arrived_whole = [&](std::size_t at) { return at + (be(datagram, at, 2) & 0x0FFF) <= size; };
  const std::uint32_t address = header ? be(datagram, SACN_SYNC_PACKET_ADDRESS_OFFSET, 2) : 0;
  const bool valid = header && arrived_whole(SACN_ROOT_FLAGS_LENGTH_OFFSET) &&
                     arrived_whole(SACN_FRAMING_FLAGS_LENGTH_OFFSET) && address >= 1 && address <= 63999;

  const auto* sync = std::get_if<SacnSyncPacket>(&packet);
  if (sync == nullptr) {
    require(!valid, "a well-formed sync packet was dropped");
    if (const auto* reason = std::get_if<DropReason>(&packet)) {
      require(*reason < DropReason::Count, "a refusal names its reason");
      if (header)
        require(*reason == DropReason::BadLength || *reason == DropReason::UniverseOutOfRange,
                "a sync packet is refused for its lengths or its address");
    }
    return 0;
  }
  require(valid, "a sync packet only from identifier, vectors, 49 bytes, whole layers and a universe");
  require(sync->sync_address == address, "the sync address is bytes 45-46, BE");
  require(sync->sequence == data[SACN_SYNC_SEQUENCE_OFFSET], "the sequence is byte 44");
  require(std::equal(sync->cid.begin(), sync->cid.end(), data + SACN_CID_OFFSET), "CID is bytes 22-37");
  return 0;
}
