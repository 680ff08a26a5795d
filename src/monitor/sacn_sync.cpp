// SPDX-License-Identifier: Apache-2.0
#include "monitor/sacn_sync.h"

namespace lumivane {

void SacnSync::receive(UniverseId sync_address, double now) {
  Address& address = addresses_[sync_address];
  ++address.packets;
  address.last_seen = now;
  address.rate.tick(now);
}

SyncView SacnSync::view(UniverseId sync_address, double now) const {
  SyncView view;
  view.address = sync_address;
  const auto found = addresses_.find(sync_address);
  if (found == addresses_.end()) return view;
  const Address& address = found->second;
  view.packets = address.packets;
  view.arriving = now - address.last_seen < SILENT_SECONDS;
  view.packets_per_second = view.arriving ? address.rate.per_second(now) : 0;
  return view;
}

void SacnSync::note_named(UniverseId sync_address, double now) {
  const auto [found, added] = named_at_.try_emplace(sync_address, now);
  if (!added) {
    found->second = now;
    return;
  }
  if (now - named_pruned_at_ < SILENT_SECONDS) return;
  named_pruned_at_ = now;
  std::erase_if(named_at_, [now](const auto& entry) { return now - entry.second >= SILENT_SECONDS; });
}

std::vector<UniverseId> SacnSync::named(double now) const {
  std::vector<UniverseId> addresses;
  for (const auto& [address, at] : named_at_) {
    if (now - at < SILENT_SECONDS) addresses.push_back(address);
  }
  return addresses;
}

}  // namespace lumivane
