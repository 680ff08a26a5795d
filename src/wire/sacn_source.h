// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/sacn_encoder.h"

namespace lumivane {

// This program's CID on a machine: the name-based UUID of the machine's identity (the text of
// /etc/machine-id, say), so receivers see one source from run to run with nothing stored.
// The identity is hashed inside a namespace of this program's own, so the CID does not give
// the identity away nor match what another program derives from it. Whitespace around the
// identity (the file's newline) does not count.
Cid sacn_source_cid(std::span<const std::uint8_t> machine_identity);

// "Lumivane (host)", or "Lumivane" alone when the host has no name.
std::string sacn_source_name(std::string_view host_name);

// E1.31 sequence numbers, one counter per universe (E1.31-2016 §6.2.5): levels and
// per-address priorities on a universe share one, as receivers order them together.
class SacnSequenceCounters {
 public:
  // The number for the next packet on `universe`, counting on from it, 255 wrapping to 0.
  std::uint8_t next(UniverseId universe) { return next_[universe]++; }

 private:
  std::array<std::uint8_t, 65536> next_{};
};

// Who this program is as an sACN source, and where each universe's count stands.
struct SacnSource {
  Cid cid{};
  std::string name;
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;  // 1-200
  SacnSequenceCounters sequences;
  // Synchronisation packets count apart, per sync address (E1.31-2016 §6.3.2), so a sync
  // address that is also a universe of data leaves neither count with gaps.
  SacnSequenceCounters sync_sequences;
};

}  // namespace lumivane
