// SPDX-License-Identifier: Apache-2.0
#include "wire/artnet_codec.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "wire/utf8.h"

namespace lumivane {

namespace {

bool has_artnet_id(const ByteReader& reader, std::span<const std::uint8_t> datagram) {
  return reader.has(ARTNET_ID_OFFSET, ARTNET_ID.size()) &&
         std::equal(ARTNET_ID.begin(), ARTNET_ID.end(), datagram.begin());
}

ArtNetPacket decode_dmx(const ByteReader& reader) {
  const auto universe = reader.u16_le(ARTDMX_UNIVERSE_OFFSET);
  const auto length = reader.u16_be(ARTDMX_LENGTH_OFFSET);
  if (!universe || !length) return DropReason::TooShort;
  // The announced Length is clamped to what arrived; it is not tested against 512.
  return ArtDmxView{*universe, *reader.u8(ARTDMX_SEQUENCE_OFFSET),
                    reader.bytes_up_to(ARTDMX_DATA_OFFSET, *length)};
}

ArtNetPacket decode_poll_reply(const ByteReader& reader, std::span<const std::uint8_t> datagram) {
  if (reader.size() < POLLREPLY_MIN_SIZE) return DropReason::TooShort;
  return decode_poll_reply_fields(datagram);
}

ArtNetPacket decode_poll(const ByteReader& reader) {
  const auto flags = reader.u8(ARTPOLL_TALKTOME_OFFSET);
  const auto priority = reader.u8(ARTPOLL_PRIORITY_OFFSET);
  if (!flags || !priority) return DropReason::TooShort;
  return ArtPollInfo{*flags, *priority};
}

void write_header(ByteWriter& writer, std::uint16_t opcode) {
  writer.bytes(ARTNET_ID_OFFSET, ARTNET_ID);
  writer.u16_le(ARTNET_OPCODE_OFFSET, opcode);
  writer.u16_be(ARTNET_PROTVER_OFFSET, ARTNET_PROTOCOL_VERSION);
}

}  // namespace

ArtNetPacket decode_artnet(std::span<const std::uint8_t> datagram) {
  const ByteReader reader(datagram);
  if (!has_artnet_id(reader, datagram)) return DropReason::NotArtNet;
  const auto opcode = reader.u16_le(ARTNET_OPCODE_OFFSET);
  if (!opcode) return DropReason::TooShort;
  switch (*opcode) {
    case OP_DMX:
      return decode_dmx(reader);
    case OP_POLL:
      return decode_poll(reader);
    case OP_POLL_REPLY:
      return decode_poll_reply(reader, datagram);
    default:
      return DropReason::UnhandledOpCode;
  }
}

std::array<std::uint8_t, ARTDMX_SENT_SIZE> encode_artdmx(std::uint8_t sequence, UniverseId universe,
                                                         std::span<const std::uint8_t> channels) {
  std::array<std::uint8_t, ARTDMX_SENT_SIZE> datagram{};
  ByteWriter writer(datagram);
  write_header(writer, OP_DMX);
  writer.u8(ARTDMX_SEQUENCE_OFFSET, sequence);
  writer.u8(ARTDMX_PHYSICAL_OFFSET, 0);
  writer.u16_le(ARTDMX_UNIVERSE_OFFSET, universe);
  writer.u16_be(ARTDMX_LENGTH_OFFSET, static_cast<std::uint16_t>(DMX_CHANNELS));
  writer.bytes(ARTDMX_DATA_OFFSET, wire_channels(channels));
  return datagram;
}

std::array<std::uint8_t, ARTPOLL_SIZE> encode_artpoll() {
  std::array<std::uint8_t, ARTPOLL_SIZE> datagram{};
  ByteWriter writer(datagram);
  write_header(writer, OP_POLL);
  writer.u8(ARTPOLL_TALKTOME_OFFSET, 0);
  writer.u8(ARTPOLL_PRIORITY_OFFSET, 0);
  return datagram;
}

std::string name_field_text(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return utf8_dropping_invalid(field.first(static_cast<std::size_t>(end - field.begin())));
}

std::string format_oem(std::uint16_t oem) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(digits[(oem >> shift) & 0xF]);
  return text;
}

}  // namespace lumivane
