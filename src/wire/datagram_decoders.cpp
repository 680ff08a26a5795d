// SPDX-License-Identifier: Apache-2.0
#include "wire/datagram_decoders.h"

namespace lumivane {

ReceivedPacket decode_artnet_datagram(std::span<const std::uint8_t> datagram, FramePool& frames) {
  ArtNetPacket decoded = decode_artnet(datagram);
  ReceivedPacket packet{0, DropReason::NotArtNet};
  if (const auto* dmx = std::get_if<ArtDmxView>(&decoded)) {
    packet.universe = dmx->universe;
    DmxData data;
    data.frame = frames.make(dmx->channels);
    data.sequence = dmx->sequence;
    data.protocol = Protocol::ArtNet;
    packet.data = std::move(data);
  } else if (auto* reply = std::get_if<PollReplyInfo>(&decoded)) {
    packet.data = std::move(*reply);
  } else if (const auto* poll = std::get_if<ArtPollInfo>(&decoded)) {
    packet.data = *poll;
  } else {
    packet.data = std::get<DropReason>(decoded);
  }
  return packet;
}

ReceivedPacket decode_sacn_datagram(std::span<const std::uint8_t> datagram, FramePool& frames) {
  ReceivedPacket packet{0, DropReason::NotE131};
  const SacnPacket decoded = decode_sacn(datagram);
  if (const auto* data = std::get_if<SacnDataPacket>(&decoded)) {
    packet.universe = data->universe;
    packet.data = DmxData{frames.make(data->channels),
                          data->sequence,
                          data->per_address_priority(),
                          data->priority,
                          data->options,
                          data->sync_address,
                          data->cid,
                          data->source_name,
                          Protocol::sACN};
  } else if (const auto* page = std::get_if<SacnDiscoveryPage>(&decoded)) {
    packet.data = *page;
  } else if (const auto* sync = std::get_if<SacnSyncPacket>(&decoded)) {
    packet.data = *sync;
  } else {
    packet.data = std::get<DropReason>(decoded);
  }
  return packet;
}

ReceivedPacket decode_datagram(const ProtocolDecoder& decoder, const Datagram& datagram, FramePool& frames) {
  ReceivedPacket packet = datagram.truncated || datagram.bytes.size() > decoder.largest_datagram
                              ? ReceivedPacket{0, DropReason::TooLong}
                              : decoder.decode(datagram.bytes, frames);
  packet.source_ip = host_order(datagram.source.address);
  packet.received_at = datagram.received_at;
  packet.read_as = decoder.protocol;
  return packet;
}

const ProtocolDecoder& protocol_decoder(Protocol protocol) {
  for (const auto& row : PROTOCOL_DECODERS) {
    if (row.protocol == protocol) return row;
  }
  return PROTOCOL_DECODERS.front();  // every Protocol has its row
}

}  // namespace lumivane
