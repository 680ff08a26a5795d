// SPDX-License-Identifier: Apache-2.0
// Whatever fields the program puts in an E1.31 data packet: either the encoder refuses them
// and they break a rule a receiver holds to, or the datagram's layers each run to its end
// and decoding it gives every field back. The input is a universe (2 bytes, BE), priority,
// sync address (2 bytes, BE), sequence, options, START code, the name's length, the name,
// and the slots (the rest).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "wire/sacn_encoder.h"

using namespace lumivane;
using fuzz::be;
using fuzz::require;

namespace {

constexpr std::size_t HEADER_SIZE = 9;

bool fields_valid(const SacnDataFields& f) {
  return sacn_universe_valid(f.universe) && f.priority >= 1 && f.priority <= SACN_PRIORITY_MAX &&
         (f.sync_address == 0 || sacn_universe_valid(f.sync_address)) &&
         (f.start_code == DMX_NULL_START_CODE || f.start_code == DMX_PER_ADDRESS_PRIORITY_START_CODE) &&
         f.dmx_slots.size() <= DMX_CHANNELS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < HEADER_SIZE) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t name_size = std::min<std::size_t>(input[8], size - HEADER_SIZE);
  const auto name = input.subspan(HEADER_SIZE, name_size);
  SacnDataFields fields{
      .cid = {},
      .source_name = {reinterpret_cast<const char*>(name.data()), name.size()},
      .priority = input[2],
      .sync_address = static_cast<UniverseId>(be(input, 3, 2)),
      .sequence = input[5],
      .options = input[6],
      .universe = static_cast<UniverseId>(be(input, 0, 2)),
      .start_code = input[7],
      .dmx_slots = input.subspan(HEADER_SIZE + name_size),
  };
  std::fill(fields.cid.begin(), fields.cid.end(), input[5]);

  const auto encoded = encode_sacn_data(fields);
  require(encoded.has_value() == fields_valid(fields), "refused exactly when a field breaks a rule");
  if (!encoded) return 0;
  const auto datagram = encoded->view();
  require(datagram.size() == SACN_CHANNELS_OFFSET + fields.dmx_slots.size(), "the size follows the slots");
  for (const std::size_t layer : {SACN_ROOT_FLAGS_LENGTH_OFFSET, SACN_FRAMING_FLAGS_LENGTH_OFFSET,
                                  SACN_DMP_FLAGS_LENGTH_OFFSET}) {
    require(be(datagram, layer, 2) == (0x7000u | (datagram.size() - layer)), "each layer runs to the end");
  }
  const auto decoded = decode_sacn(datagram);
  const auto* packet = std::get_if<SacnDataPacket>(&decoded);
  require(packet != nullptr, "what is sent decodes as a data packet");
  require(packet->universe == fields.universe && packet->priority == fields.priority &&
              packet->sync_address == fields.sync_address && packet->sequence == fields.sequence &&
              packet->options == fields.options && packet->start_code == fields.start_code && packet->cid == fields.cid,
          "every field comes back");
  require(std::ranges::equal(packet->channels, fields.dmx_slots), "the slots come back");
  // The name goes out whole up to 63 bytes; a longer one loses at most the first bytes of the
  // character cut (no UTF-8 character is longer than 4). The rest of the field is zero.
  const auto field = packet->source_name;
  const std::size_t fit = std::min(name.size(), SACN_SOURCE_NAME_MAX_BYTES);
  bool name_as_given = false;
  for (std::size_t kept = fit; !name_as_given && kept + 3 >= fit; --kept) {
    name_as_given = std::ranges::equal(field.first(kept), name.first(kept)) &&
                    std::ranges::all_of(field.subspan(kept), [](std::uint8_t b) { return b == 0; });
    if (kept == 0) break;
  }
  require(field.size() == SACN_SOURCE_NAME_SIZE && name_as_given, "the name sent is the name given, cut to fit");
  return 0;
}
