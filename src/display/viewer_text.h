// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// What the universe viewer writes into its cells, rows and tooltips, computed without
// the window so that every text can be checked byte for byte.

// How a level is written in the viewer's grid.
enum class LevelFormat : std::uint8_t { Decimal, Percent, Hex };

// The switch's captions: "0-255", "%", "Hex".
std::string_view level_format_name(LevelFormat format);
// "255", "100%", "FF". Percent is rounded to the nearest whole percent, so 128 reads 50%,
// except that only 0 reads "0%" and only 255 reads "100%".
std::string level_text(std::uint8_t level, LevelFormat format);

// Art-Net's reading of a universe number: Net is bits 8 and up, then Sub-Net and
// Universe four bits each.
struct ArtNetAddress {
  int net = 0;
  int sub = 0;
  int uni = 0;
  friend bool operator==(const ArtNetAddress&, const ArtNetAddress&) = default;
};
ArtNetAddress artnet_address(UniverseId universe);
// "0:2:3"
std::string artnet_address_text(UniverseId universe);

std::string_view protocol_name(Protocol protocol);
std::string_view source_status_text(SourceStatus status);
// Packets per second with one decimal: "44.0".
std::string rate_text(double packets_per_second);
// How long ago, for ages of any size: "0.3 s", "12 s", "3 min 04 s", "2 h 05 min".
std::string age_text(double seconds);
// Dotted quad of an address held in host byte order.
std::string ipv4_text(std::uint32_t ip);
// The CID's first four bytes in hex, enough to tell the sources of one show apart.
std::string cid_short_text(const std::array<std::uint8_t, 16>& cid);
// The whole CID as the UUID it is (E1.31-2016 §5.6): "deadbeef-0102-0304-0506-0708090a0b0c".
std::string cid_text(const std::array<std::uint8_t, 16>& cid);

// Main-window hover over a Universe square: the universe number, its Art-Net address with
// the window's reading of it beside it, and its packets per second, on two lines.
std::string universe_hover_text(UniverseId universe, double packets_per_second);
// ... over a Sub-Net square: the 16 universes it stands for, from `first`, and their total rate.
std::string subnet_hover_text(UniverseId first, double packets_per_second);

// The universe as its sources' protocols number it: "sACN Universe 40000", "Art-Net
// Port-Address 257 (Net 2 · 0 · 1)", both when both send it, or "Universe 7" when nothing
// says which.
std::string universe_title_text(UniverseId universe, const std::optional<UniverseDetail>& detail);
// The viewer's heading: the universe's title, its live sources and their rates (one rate
// with "each" when they agree, never their sum), and the sync addresses they wait for with
// the rate of their sync packets, or that it has not been received.
std::string viewer_heading_text(UniverseId universe, const std::optional<UniverseDetail>& detail);

// The source table.
enum class SourceColumn : std::uint8_t {
  Ip,
  Name,
  Cid,
  Protocol,
  Priority,
  Sync,
  Rate,
  SequenceErrors,
  Jumps,
  State,
  FirstSeen,
  LastSeen,
  Count
};
std::string_view source_heading(SourceColumn column);
std::string source_cell_text(const SourceView& source, SourceColumn column, double now);
// A source's row for the clipboard: its cells separated by tabs, each a spreadsheet cell
// (display/visible_text.h), the CID in full, ending in a newline.
std::string source_clipboard_text(const SourceView& source, double now);

// The universe list.
enum class UniverseColumn : std::uint8_t { Protocol, Universe, Address, Sources, Rate, LastSeen, Count };
std::string_view universe_heading(UniverseColumn column);
std::string universe_cell_text(const UniverseSummary& row, UniverseColumn column, double now);
// What "active only" keeps: universes with at least one live source.
bool is_active(const UniverseSummary& row);

struct UniverseOrder {
  UniverseColumn column = UniverseColumn::Universe;
  bool descending = false;
  bool active_only = false;
};
// The rows the list shows, as indices into `rows`, filtered and sorted; ties go by ascending
// universe number in both directions, so the order never flickers between refreshes.
// Announced universes, never seen, sort as the oldest.
std::vector<std::uint32_t> universe_row_order(const std::vector<UniverseSummary>& rows,
                                              const UniverseOrder& order);

// Hover over a grid cell: the channel (from 1), its level in every format, what drives it,
// the priority it won at and whether that was its universe or per-address priority, and
// with several live sources what each sends there and at what priority. Channels the
// frame does not carry say so.
std::string slot_tooltip_text(std::size_t channel, const UniverseDetail& detail);

// What the viewer says of a universe whose multicast group the run does not belong to:
// joining is off, failed (and why), or is under way; nothing when the group is joined or
// none is needed.
std::optional<std::string> group_membership_text(UniverseId universe, const GroupMembership& membership);

// "channel<TAB>level" lines, one per channel the frame carries, levels in decimal, for a
// spreadsheet.
std::string levels_clipboard_text(const DmxFrame& frame);

}  // namespace lumivane
