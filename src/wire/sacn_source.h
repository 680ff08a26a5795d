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

// A source that stops sending a universe says so in this many packets with Stream_Terminated
// (E1.31-2016 §6.2.6), so that one or two lost do not leave receivers holding its levels
// until their timeout.
inline constexpr int SACN_TERMINATION_PACKETS = 3;

// Who this program is as an sACN source, and where each universe's count stands. The counts
// take 128 KiB: keep one source for as long as it sends, not one per packet.
struct SacnSource {
  Cid cid{};
  std::string name;
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;  // 1-200
  UniverseId sync_address = 0;                    // named in every data packet; 0: not synchronised
  SacnSequenceCounters sequences;
  // Synchronisation packets count apart, per sync address (E1.31-2016 §6.3.2), so a sync
  // address that is also a universe of data leaves neither count with gaps.
  SacnSequenceCounters sync_sequences;

  // The fields of the next data packet on `universe`, its sequence number taken. They view
  // this source's name and `slots`, so they are encoded before either changes.
  SacnDataFields next_data(UniverseId universe, std::span<const std::uint8_t> slots,
                           std::uint8_t start_code = DMX_NULL_START_CODE, std::uint8_t options = 0);
  // The next synchronisation packet on this source's sync address.
  SacnSyncFields next_sync();
};

}  // namespace lumivane
