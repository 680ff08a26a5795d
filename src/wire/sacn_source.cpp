// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_source.h"

#include <algorithm>

#include "core/name_uuid.h"

namespace lumivane {

namespace {

// Made once for this program at random; changing it changes every machine's CID.
constexpr Uuid CID_NAMESPACE = {0x67, 0xdd, 0xd9, 0x25, 0xe2, 0x01, 0x4e, 0x01,
                                0x9d, 0x7c, 0x7a, 0xe3, 0xe1, 0xe3, 0x5b, 0xbb};

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Cid sacn_source_cid(std::span<const std::uint8_t> machine_identity) {
  while (!machine_identity.empty() && is_space(machine_identity.front())) machine_identity = machine_identity.subspan(1);
  while (!machine_identity.empty() && is_space(machine_identity.back()))
    machine_identity = machine_identity.first(machine_identity.size() - 1);
  return uuid_v5(CID_NAMESPACE, machine_identity);
}

std::string sacn_source_name(std::string_view host_name) {
  if (host_name.empty()) return "Lumivane";
  return "Lumivane (" + std::string(host_name) + ")";
}

SacnDataFields SacnSource::next_data(UniverseId universe, std::span<const std::uint8_t> slots,
                                    std::uint8_t start_code, std::uint8_t options) {
  return {.cid = cid,
          .source_name = name,
          .priority = priority,
          .sync_address = sync_address,
          .sequence = sequences.next(universe),
          .options = options,
          .universe = universe,
          .start_code = start_code,
          .dmx_slots = slots};
}

SacnSyncFields SacnSource::next_sync() {
  return {.cid = cid, .sequence = sync_sequences.next(sync_address), .sync_address = sync_address};
}

}  // namespace lumivane
