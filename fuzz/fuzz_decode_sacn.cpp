// SPDX-License-Identifier: Apache-2.0
// Any datagram on the sACN port: the decoder reads nothing outside it, accepts exactly
// the E1.31 data packets with levels or per-address priorities to universes 1-63999, hands
// over the slots that arrived, and names a reason for everything else. Discovery and
// synchronisation have targets of their own.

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
  if (std::holds_alternative<SacnDiscoveryPage>(packet)) {
    require(size >= SACN_DISCOVERY_LIST_OFFSET &&
                be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_EXTENDED,
            "discovery only from the extended root vector");
    return 0;
  }
  if (std::holds_alternative<SacnSyncPacket>(packet)) {
    require(size >= SACN_SYNC_PACKET_SIZE &&
                be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_EXTENDED,
            "synchronisation only from the extended root vector");
    return 0;
  }

  const bool data_packet = size >= SACN_MIN_SIZE &&
                           std::equal(ACN_PACKET_IDENTIFIER.begin(), ACN_PACKET_IDENTIFIER.end(),
                                      data + SACN_PACKET_IDENTIFIER_OFFSET) &&
                           be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_DATA &&
                           be(datagram, SACN_FRAMING_VECTOR_OFFSET, 4) == VECTOR_E131_DATA_PACKET &&
                           datagram[SACN_DMP_VECTOR_OFFSET] == VECTOR_DMP_SET_PROPERTY &&
                           (datagram[SACN_START_CODE_OFFSET] == DMX_NULL_START_CODE ||
                            datagram[SACN_START_CODE_OFFSET] == DMX_PER_ADDRESS_PRIORITY_START_CODE) &&
                           be(datagram, SACN_UNIVERSE_OFFSET, 2) >= 1 && be(datagram, SACN_UNIVERSE_OFFSET, 2) <= 63999;

  const auto* accepted = std::get_if<SacnDataPacket>(&packet);
  if (accepted == nullptr) {
    require(!data_packet, "a data packet with levels or priorities was dropped");
    require(std::get<DropReason>(packet) < DropReason::Count, "a refusal names its reason");
    return 0;
  }
  require(data_packet, "accepted only with identifier, vectors, 126 bytes, START code 0 or 0xDD, universe 1-63999");
  require(accepted->universe == be(datagram, SACN_UNIVERSE_OFFSET, 2),
          "universe is bytes 113-114, BE, unchanged");
  require(accepted->sync_address == be(datagram, SACN_SYNC_ADDRESS_OFFSET, 2), "sync address is bytes 109-110, BE");
  require(accepted->priority == data[SACN_PRIORITY_OFFSET] &&
              accepted->sequence == data[SACN_SEQUENCE_OFFSET] &&
              accepted->options == data[SACN_OPTIONS_OFFSET],
          "priority, sequence and options are bytes 108, 111 and 112");
  require(std::equal(accepted->cid.begin(), accepted->cid.end(), data + SACN_CID_OFFSET),
          "CID is bytes 22-37");
  require(accepted->source_name.data() == data + SACN_SOURCE_NAME_OFFSET &&
              accepted->source_name.size() == SACN_SOURCE_NAME_SIZE,
          "the source name is the 64-byte field");
  require(accepted->channels.empty() || accepted->channels.data() == data + SACN_CHANNELS_OFFSET,
          "slots are the datagram's own bytes from byte 126 on");
  // The property value count includes the START code.
  const std::uint32_t count = be(datagram, SACN_PROPERTY_VALUE_COUNT_OFFSET, 2);
  const std::size_t announced = count > 0 ? count - 1 : 0;
  require(accepted->channels.size() == std::min(announced, size - SACN_CHANNELS_OFFSET),
          "slot count, cut at the end of the datagram");
  return 0;
}
