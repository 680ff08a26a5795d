// SPDX-License-Identifier: Apache-2.0
#include "display/viewer_text.h"

#include "display/port_address_text.h"
#include "display/visible_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivane {

namespace {

template <typename... Args>
std::string printed(const char* format, Args... args) {
  char buffer[96];
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer,
                     static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Rounded to the nearest whole percent, except that only 0 reads 0% and only 255 reads
// 100%: a channel at 1 is on, and one at 254 is not at full, whatever the rounding says.
int percent_of(std::uint8_t level) {
  if (level == 0 || level == 255) return level == 0 ? 0 : 100;
  return std::clamp((level * 100 + 127) / 255, 1, 99);
}

const SourceView* source_at(const UniverseDetail& detail, std::int16_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= detail.sources.size()) return nullptr;
  return &detail.sources[static_cast<std::size_t>(index)];
}

// The priority as the source sent it; one above 200 says that it merges as 200.
std::string priority_text(const SourceView& source) {
  return std::to_string(source.priority) + (source.priority_out_of_range ? " (out of range)" : "");
}

std::string source_line(const SourceView& source) {
  std::string line = "Source: " + ipv4_text(source.ip);
  if (!source.name.empty()) line += " \"" + visible_text(source.name) + "\"";
  line += " (" + std::string(protocol_name(source.protocol));
  if (source.protocol == Protocol::sACN) line += ", priority " + priority_text(source);
  return line + ")";
}

// One live source's part in a channel: its level and the priority it merges it at, or
// why it does not drive the channel.
std::string channel_part_text(const SourceView& source, std::size_t slot) {
  std::string line = "  " + ipv4_text(source.ip);
  if (!source.name.empty()) line += " \"" + visible_text(source.name) + "\"";
  if (slot >= source.levels.size()) return line + ": not in its frame";
  const bool sacn = source.protocol == Protocol::sACN;
  if (sacn && !source.slot_priorities.empty()) {
    const int priority = slot < source.slot_priorities.size() ? source.slot_priorities[slot] : 0;
    // Per-address priority 0 means the source does not drive the slot.
    if (priority == 0) return line + ": " + std::to_string(source.levels[slot]) + ", not driving (per-address 0)";
    return line + ": " + std::to_string(source.levels[slot]) + " at per-address " + std::to_string(priority);
  }
  line += ": " + std::to_string(source.levels[slot]);
  return sacn ? line + " at priority " + priority_text(source) : line;
}

// Who announces a universe never received: each source by name (as any text from the
// network, made inert) and address.
std::string announced_text(const UniverseSummary& row) {
  const auto& announcers = row.announced_by;
  std::string text = "announced";
  for (std::size_t i = 0; i < announcers.size(); ++i) {
    const UniverseAnnouncer& announcer = announcers[i];
    text += i == 0 ? " by " : ", ";
    if (!announcer.name.empty()) text += visible_text(announcer.name) + " ";
    text += "(" + ipv4_text(announcer.ip) + ")";
  }
  if (row.announcers > announcers.size()) text += " and " + std::to_string(row.announcers - announcers.size()) + " more";
  return text;
}

}  // namespace

std::string_view level_format_name(LevelFormat format) {
  switch (format) {
    case LevelFormat::Decimal:
      return "0-255";
    case LevelFormat::Percent:
      return "%";
    case LevelFormat::Hex:
      return "Hex";
  }
  return "";
}

std::string level_text(std::uint8_t level, LevelFormat format) {
  switch (format) {
    case LevelFormat::Decimal:
      return std::to_string(level);
    case LevelFormat::Percent:
      return std::to_string(percent_of(level)) + "%";
    case LevelFormat::Hex:
      return printed("%02X", level);
  }
  return "";
}

ArtNetAddress artnet_address(UniverseId universe) {
  return {universe >> 8, (universe >> 4) & 0xF, universe & 0xF};
}

std::string artnet_address_text(UniverseId universe) {
  const ArtNetAddress a = artnet_address(universe);
  return printed("%d:%d:%d", a.net, a.sub, a.uni);
}

std::string_view protocol_name(Protocol protocol) {
  return protocol == Protocol::ArtNet ? "Art-Net" : "sACN";
}

std::string_view source_status_text(SourceStatus status) {
  switch (status) {
    case SourceStatus::Live:
      return "live";
    case SourceStatus::Lost:
      return "lost";
    case SourceStatus::Terminated:
      return "terminated";
    case SourceStatus::Preview:
      return "preview";
  }
  return "";
}

std::string rate_text(double packets_per_second) {
  return printed("%.1f", std::max(0.0, packets_per_second));
}

std::string age_text(double seconds) {
  // A clock read a moment before the stamp it is compared with would give a negative age.
  const double age = std::max(0.0, seconds);
  // Tenths are cut, not rounded, so 9.99 s does not read "10.0 s"; the nudge keeps a
  // difference like 100 - 99.9 from falling just short of its tenth.
  if (age < 10.0) return printed("%.1f s", std::floor(age * 10.0 + 1e-6) / 10.0);
  const auto whole = static_cast<long long>(age);
  if (whole < 60) return printed("%lld s", whole);
  if (whole < 3600) return printed("%lld min %02lld s", whole / 60, whole % 60);
  return printed("%lld h %02lld min", whole / 3600, whole / 60 % 60);
}

std::string ipv4_text(std::uint32_t ip) {
  return printed("%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu, ip & 0xFFu);
}

std::string cid_short_text(const std::array<std::uint8_t, 16>& cid) {
  return printed("%02x%02x%02x%02x", cid[0], cid[1], cid[2], cid[3]);
}

std::string cid_text(const std::array<std::uint8_t, 16>& cid) {
  std::string text;
  for (std::size_t i = 0; i < cid.size(); ++i) {
    // UUID groups of 4, 2, 2, 2 and 6 bytes.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += printed("%02x", cid[i]);
  }
  return text;
}

std::string universe_hover_text(UniverseId universe, double packets_per_second) {
  return "Universe " + std::to_string(universe) + " (Art-Net " + artnet_address_text(universe) + " = " +
         window_address_text(static_cast<std::uint16_t>(universe)) + ")\n" + rate_text(packets_per_second) +
         " packets/s";
}

std::string subnet_hover_text(UniverseId first, double packets_per_second) {
  const auto last = static_cast<UniverseId>(first + 15);
  return "Universes " + std::to_string(first) + "-" + std::to_string(last) + " (Art-Net " +
         artnet_address_text(first) + " to " + artnet_address_text(last) + " = " +
         window_address_text(static_cast<std::uint16_t>(first)) + " to " +
         std::to_string(static_cast<int>(last & 0xF)) + ")\n" + rate_text(packets_per_second) + " packets/s";
}

std::string universe_title_text(UniverseId universe, const std::optional<UniverseDetail>& detail) {
  bool sacn = false;
  bool artnet = false;
  if (detail) {
    for (const SourceView& source : detail->sources) {
      (source.protocol == Protocol::sACN ? sacn : artnet) = true;
    }
  }
  const std::string number = std::to_string(universe);
  // Art-Net's Port-Address has 15 bits; a higher number can only be sACN's.
  const bool artnet_possible = universe <= 0x7FFF;
  const std::string artnet_text =
      "Art-Net " + port_address_text(static_cast<std::uint16_t>(universe & 0x7FFF));
  if (sacn && artnet && artnet_possible) return "sACN Universe " + number + " and " + artnet_text;
  if (sacn) return "sACN Universe " + number;
  if (artnet && artnet_possible) return artnet_text;
  return "Universe " + number;
}

std::string viewer_heading_text(UniverseId universe, const std::optional<UniverseDetail>& detail) {
  std::string text = universe_title_text(universe, detail);
  if (!detail) return text + " - not received";
  std::vector<double> rates;
  for (const SourceView& source : detail->sources) {
    if (is_live(source)) rates.push_back(source.packets_per_second);
  }
  const std::size_t live = rates.size();
  text += " - " + std::to_string(live) + (live == 1 ? " live source" : " live sources");
  // Each source's own rate: a sum would read as one sender sending twice as fast.
  if (live == 1) text += " - " + rate_text(rates[0]) + " packets/s";
  if (live > 1) {
    const bool same = std::ranges::all_of(rates, [&](double r) { return rate_text(r) == rate_text(rates[0]); });
    if (same) {
      text += ", " + rate_text(rates[0]) + " packets/s each";
    } else {
      text += " - ";
      for (std::size_t i = 0; i < live; ++i) text += (i == 0 ? "" : " / ") + rate_text(rates[i]);
      text += " packets/s";
    }
  }
  for (const SyncView& sync : detail->syncs) {
    text += " - sync " + std::to_string(sync.address) + ": " +
            (sync.arriving ? rate_text(sync.packets_per_second) + " packets/s" : "no sync packets");
  }
  return text;
}

std::string_view source_heading(SourceColumn column) {
  switch (column) {
    case SourceColumn::Ip:
      return "IP";
    case SourceColumn::Name:
      return "Name";
    case SourceColumn::Cid:
      return "CID";
    case SourceColumn::Protocol:
      return "Protocol";
    case SourceColumn::Priority:
      return "Priority";
    case SourceColumn::Sync:
      return "Sync";
    case SourceColumn::Rate:
      return "Packets/s";
    case SourceColumn::SequenceErrors:
      return "Seq. errors";
    case SourceColumn::Jumps:
      return "Jumps";
    case SourceColumn::State:
      return "State";
    case SourceColumn::FirstSeen:
      return "First seen";
    case SourceColumn::LastSeen:
      return "Last seen";
    case SourceColumn::Count:
      break;
  }
  return "";
}

std::string source_cell_text(const SourceView& source, SourceColumn column, double now) {
  const bool sacn = source.protocol == Protocol::sACN;
  switch (column) {
    case SourceColumn::Ip:
      return ipv4_text(source.ip);
    case SourceColumn::Name:
      return visible_text(source.name) + (source.this_machine ? " (this machine)" : "");
    case SourceColumn::Cid:
      if (!sacn) return "-";
      return cid_short_text(source.cid) + (source.cid_conflict ? " CID conflict" : "");
    case SourceColumn::Protocol:
      return std::string(protocol_name(source.protocol));
    case SourceColumn::Priority:
      // Art-Net has no priority: its sources merge by highest level.
      if (!sacn) return "-";
      return priority_text(source) + (source.per_address_priority ? " per-address" : "");
    case SourceColumn::Sync:
      // The universe whose sync packets the source waits for, and whether they come.
      if (!sacn || source.sync_address == 0) return "-";
      return std::to_string(source.sync_address) + (source.sync_arriving ? "" : " (no sync packets)");
    case SourceColumn::Rate:
      return rate_text(source.packets_per_second);
    case SourceColumn::SequenceErrors:
      return std::to_string(source.sequence_errors);
    case SourceColumn::Jumps:
      return std::to_string(source.jumps);
    case SourceColumn::State:
      // Art-Net nodes merge two senders: what a third sends reaches no output.
      return std::string(source_status_text(source.status)) + (source.beyond_node_merge ? ", ignored by nodes" : "");
    case SourceColumn::FirstSeen:
      return age_text(now - source.first_seen) + " ago";
    case SourceColumn::LastSeen:
      return age_text(now - source.last_seen) + " ago";
    case SourceColumn::Count:
      break;
  }
  return "";
}

std::string source_clipboard_text(const SourceView& source, double now) {
  std::string text;
  for (int c = 0; c < static_cast<int>(SourceColumn::Count); ++c) {
    const auto column = static_cast<SourceColumn>(c);
    if (c > 0) text += '\t';
    const bool full_cid = column == SourceColumn::Cid && source.protocol == Protocol::sACN;
    // Each cell as a spreadsheet takes it safely: no TAB or line break inside it, no formula.
    text += spreadsheet_cell(full_cid ? cid_text(source.cid) + (source.cid_conflict ? " CID conflict" : "")
                                      : source_cell_text(source, column, now));
  }
  return text + '\n';
}

std::string_view universe_heading(UniverseColumn column) {
  switch (column) {
    case UniverseColumn::Protocol:
      return "Protocol";
    case UniverseColumn::Universe:
      return "Universe";
    case UniverseColumn::Address:
      return "Net \u00B7 Sub \u00B7 Uni";
    case UniverseColumn::Sources:
      return "Sources";
    case UniverseColumn::Rate:
      return "Packets/s";
    case UniverseColumn::LastSeen:
      return "Last seen";
    case UniverseColumn::Count:
      break;
  }
  return "";
}

std::string universe_cell_text(const UniverseSummary& row, UniverseColumn column, double now) {
  switch (column) {
    case UniverseColumn::Protocol:
      return std::string(protocol_name(row.protocol));
    case UniverseColumn::Universe:
      return std::to_string(row.universe);
    case UniverseColumn::Address:
      // sACN numbers its universes 1-63999 without an address structure.
      return row.protocol == Protocol::ArtNet && row.universe <= 0x7FFF
                 ? window_address_text(static_cast<std::uint16_t>(row.universe))
                 : "-";
    case UniverseColumn::Sources:
      return std::to_string(row.live_sources);
    case UniverseColumn::Rate:
      return rate_text(row.packets_per_second);
    case UniverseColumn::LastSeen:
      return row.last_seen ? age_text(now - *row.last_seen) + " ago" : announced_text(row);
    case UniverseColumn::Count:
      break;
  }
  return "";
}

bool is_active(const UniverseSummary& row) { return row.live_sources > 0; }

std::vector<std::uint32_t> universe_row_order(const std::vector<UniverseSummary>& rows,
                                              const UniverseOrder& order) {
  std::vector<std::uint32_t> shown;
  shown.reserve(rows.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    if (!order.active_only || is_active(rows[i])) shown.push_back(i);
  }
  const auto key = [&rows, column = order.column](std::uint32_t i) {
    const UniverseSummary& r = rows[i];
    switch (column) {
      case UniverseColumn::Protocol:
        return static_cast<double>(r.protocol);
      case UniverseColumn::Universe:
      case UniverseColumn::Address:
        return static_cast<double>(r.universe);
      case UniverseColumn::Sources:
        return static_cast<double>(r.live_sources);
      case UniverseColumn::Rate:
        return r.packets_per_second;
      case UniverseColumn::LastSeen:
        return r.last_seen.value_or(-HUGE_VAL);
      case UniverseColumn::Count:
        break;
    }
    return 0.0;
  };
  // Equal keys go by ascending universe number in either direction.
  const bool descending = order.descending;
  std::sort(shown.begin(), shown.end(), [&](std::uint32_t a, std::uint32_t b) {
    const double ka = key(a);
    const double kb = key(b);
    if (ka != kb) return descending ? kb < ka : ka < kb;
    return rows[a].universe < rows[b].universe;
  });
  return shown;
}

std::string slot_tooltip_text(std::size_t channel, const UniverseDetail& detail) {
  std::string text = "Channel " + std::to_string(channel);
  if (channel < 1 || channel > detail.frame.size()) return text + "\nNot in the received frame";
  const std::uint8_t level = detail.frame[channel - 1];
  text += "\nLevel " + level_text(level, LevelFormat::Decimal) + " = " +
          level_text(level, LevelFormat::Percent) + " = 0x" + level_text(level, LevelFormat::Hex);
  if (channel > DMX_CHANNELS) return text;
  const SlotOwner& owner = detail.owners[channel - 1];
  const SourceView* source = source_at(detail, owner.source);
  if (source == nullptr || owner.reason == SlotReason::None) return text + "\nNo live source drives it";
  text += "\n" + source_line(*source);
  if (source->protocol == Protocol::sACN) {
    text += "\nWinning priority " + std::to_string(owner.priority) +
            (owner.per_address ? " (per-address)" : " (universe priority)");
  }
  if (owner.reason == SlotReason::Priority) text += "\nMerge winner: highest priority";
  if (owner.reason == SlotReason::Htp) text += "\nMerge winner: highest level (HTP)";
  // Where several sources are live, what each sends here and at what priority.
  const auto live = std::ranges::count_if(detail.sources, is_live);
  if (live < 2) return text;
  text += "\nLive sources:";
  for (const SourceView& each : detail.sources) {
    if (is_live(each)) text += "\n" + channel_part_text(each, channel - 1);
  }
  return text;
}

std::optional<std::string> group_membership_text(UniverseId universe, const GroupMembership& membership) {
  // E1.31-2016 §9.3.1: universe hi.lo is sent to 239.255.hi.lo.
  const std::string group = "universe " + std::to_string(universe) + "'s multicast group " +
                            printed("239.255.%u.%u", (universe >> 8) & 0xFFu, universe & 0xFFu);
  const std::string only_unicast = "only sACN sent to this machine's address arrives.";
  switch (membership.state) {
    case GroupJoin::NotNeeded:
    case GroupJoin::Joined:
      return std::nullopt;
    case GroupJoin::Joining:
      return "Joining " + group + "...";
    case GroupJoin::Off:
      return "\"Join multicast\" is off: " + group + " is not joined, so " + only_unicast;
    case GroupJoin::Failed:
      return "Could not join " + group + " (" + membership.reason + "): " + only_unicast;
  }
  return std::nullopt;
}

std::string levels_clipboard_text(const DmxFrame& frame) {
  std::string text;
  const std::size_t count = std::min(frame.size(), DMX_CHANNELS);
  text.reserve(count * 8);
  for (std::size_t i = 0; i < count; ++i) {
    text += std::to_string(i + 1) + '\t' + std::to_string(frame[i]) + '\n';
  }
  return text;
}

}  // namespace lumivane
