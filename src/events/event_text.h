// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "events/event.h"

namespace lumivane {

// An event with its sources looked up: what the texts are made from.
struct ShownEvent {
  Event event;
  std::optional<EventSource> source;
  std::optional<EventSource> other;
};

// Where an event's time stands: `time` seconds on the monitor's clock are `utc_ns` since
// the Unix epoch at `time_zero`; times are written relative to time_zero.
struct EventClock {
  double time_zero = 0;
  std::int64_t utc_zero_ns = 0;
};

// What happened, in words: "priority 100 → 150", "channel 12: 0 → 255 → 0 within 3 frames".
// Names from the network are not part of it.
std::string event_detail(const ShownEvent& shown);
// "Desk A (10.0.0.5, CID 1234…)" or "10.0.0.5", from the source as received.
std::string event_source_text(const EventSource& source);
// ISO 8601 in UTC with microseconds: "2027-01-04T17:30:45.123456Z".
std::string utc_text(std::int64_t unix_ns);

// One line for a terminal: time, UTC, kind, universe, channel, source, detail. Names from
// the network are in their visible form (visible_text), so a name cannot break the line or
// drive the terminal.
std::string event_line(const ShownEvent& shown, const EventClock& clock);
// One JSON object (no line break): time, utc, kind, universe, channel, source, detail,
// count, before, after.
std::string event_json(const ShownEvent& shown, const EventClock& clock);

// `text` as a JSON string literal, quotes included: every control character, quote and
// backslash escaped, and U+2028/U+2029, which end a line in JavaScript.
std::string json_string(std::string_view text);

// The columns of the CSV export, and one event's row: every cell quoted, and in the form a
// spreadsheet shows and never runs (spreadsheet_cell: visible text, an apostrophe before a
// leading =, +, - or @). No line break of its own.
std::string event_csv_header();
std::string event_csv_row(const ShownEvent& shown, const EventClock& clock);

}  // namespace lumivane
