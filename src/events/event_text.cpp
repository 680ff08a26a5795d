// SPDX-License-Identifier: Apache-2.0
#include "events/event_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "display/viewer_text.h"
#include "display/visible_text.h"

namespace lumivane {

namespace {

std::string hex2(unsigned value) {
  static constexpr char digits[] = "0123456789abcdef";
  return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

std::string number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string universes_text(const Event& event) {
  if (event.last_universe == event.universe) return {};
  return " on universes " + std::to_string(event.universe) + "–" + std::to_string(event.last_universe);
}

std::string_view rule_text(EventCase rule) {
  switch (rule) {
    case EventCase::PriorityAbove200: return "priority above 200";
    case EventCase::UniverseOutOfRange: return "universe out of range";
    case EventCase::Malformed: return "malformed datagram";
    case EventCase::TooManySources: return "no room for another source on the universe";
    default: return "rule broken";
  }
}

std::string kind_detail(const ShownEvent& shown) {
  const Event& e = shown.event;
  const bool art_net = shown.source && shown.source->protocol == Protocol::ArtNet;
  switch (e.kind) {
    case EventKind::SourceAppeared: return "first data from this source";
    case EventKind::SourceLost: return art_net ? "nothing received for 10 s" : "nothing received for 2.5 s";
    case EventKind::SourceTerminated: return "stream terminated by the source";
    case EventKind::SourceReturned: return "sending again";
    case EventKind::PriorityChanged:
      return "priority " + std::to_string(e.before) + " → " + std::to_string(e.after);
    case EventKind::PerAddressPriorityChanged:
      switch (e.detail) {
        case EventCase::Started: return "per-address priority (0xDD) started";
        case EventCase::Stopped: return "per-address priority (0xDD) stopped";
        default:
          return "per-address priority changed on " + std::to_string(e.value) + " slots, first channel " +
                 std::to_string(e.channel) + ": " + std::to_string(e.before) + " → " + std::to_string(e.after);
      }
    case EventKind::SyncChanged:
      switch (e.detail) {
        case EventCase::SyncSet: return "sync address set to " + std::to_string(e.after);
        case EventCase::SyncMoved:
          return "sync address " + std::to_string(e.before) + " → " + std::to_string(e.after);
        case EventCase::SyncCleared: return "sync address " + std::to_string(e.before) + " no longer used";
        case EventCase::SyncSilent: return "sync packets stopped arriving on sync address " + std::to_string(e.universe);
        default: return "sync packets arriving again on sync address " + std::to_string(e.universe);
      }
    case EventKind::CidConflict:
      return "the same CID also comes from " + (shown.other ? ipv4_text(shown.other->ip) : std::string("another address"));
    case EventKind::SequenceGap:
      if (e.detail == EventCase::Restarted) return "sequence started again";
      return std::to_string(e.value) + (e.value == 1 ? " packet" : " packets") + " missing";
    case EventKind::SequenceError:
      return art_net ? "packet out of order" : "packet out of order, discarded";
    case EventKind::RateDrop:
      if (e.detail == EventCase::BelowKeepAlive)
        return std::to_string(e.value) + " ms without a packet: below the 1 s keep-alive";
      return "frame interval " + std::to_string(e.value) + " ms, usually " + std::to_string(e.before) + " ms";
    case EventKind::UniverseDark: return "every channel at zero";
    case EventKind::UniverseBack: return "levels again after all zero";
    case EventKind::SlotFight:
      return "channel " + std::to_string(e.channel) + " changed hands " + std::to_string(e.value) +
             " times in a second between two sources";
    case EventKind::Glitch:
      return "channel " + std::to_string(e.channel) + ": " + std::to_string(e.before) + " → " +
             std::to_string(e.after) + " → " + std::to_string(e.value) + " within 3 frames" +
             (shown.source ? "" : " in the merge");
    case EventKind::NodeGone: return "left three polls unanswered";
    case EventKind::NodeBack: return "answered a poll again";
    case EventKind::RuleViolation: {
      std::string text(rule_text(e.detail));
      if (e.detail == EventCase::PriorityAbove200) text = "priority " + std::to_string(e.after) + " above 200";
      return text;
    }
    case EventKind::DatagramsLost:
      return "the system dropped " + std::to_string(e.value) + " datagrams: receive buffer full";
    case EventKind::Count: break;
  }
  return {};
}

}  // namespace

std::string event_detail(const ShownEvent& shown) {
  std::string text = kind_detail(shown) + universes_text(shown.event);
  if (shown.event.count > 1) text += " (" + std::to_string(shown.event.count) + " times within 1 s)";
  return text;
}

std::string event_source_text(const EventSource& source) {
  std::string where = ipv4_text(source.ip);
  if (source.has_cid) where += ", CID " + cid_text(source.cid);
  if (source.name.empty()) return source.has_cid ? "(" + where + ")" : where;
  return source.name + " (" + where + ")";
}

std::string utc_text(std::int64_t unix_ns) {
  std::int64_t seconds = unix_ns / 1'000'000'000;
  std::int64_t rest = unix_ns % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --seconds;
  }
  const auto when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<long long>(rest / 1000));
  return text;
}

namespace {

std::int64_t event_utc_ns(const Event& event, const EventClock& clock) {
  return clock.utc_zero_ns + std::llround((event.time - clock.time_zero) * 1e9);
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00" + hex2(byte);
    } else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  out += '"';
  return out;
}

std::string event_line(const ShownEvent& shown, const EventClock& clock) {
  const Event& e = shown.event;
  std::string line = number(e.time - clock.time_zero, 6) + "  " + utc_text(event_utc_ns(e, clock)) + "  " +
                     std::string(event_kind_name(e.kind));
  line += e.has_universe ? "  universe " + std::to_string(e.universe) : std::string("  universe -");
  line += e.channel > 0 ? "  channel " + std::to_string(e.channel) : std::string("  channel -");
  line += "  " + (shown.source ? visible_text(event_source_text(*shown.source)) : std::string("-"));
  if (shown.other) line += " and " + visible_text(event_source_text(*shown.other));
  line += "  " + event_detail(shown);
  return line;
}

namespace {

std::string json_source(const std::optional<EventSource>& source) {
  if (!source) return "null";
  return "{\"name\":" + json_string(source->name) +
         ",\"cid\":" + (source->has_cid ? json_string(cid_text(source->cid)) : std::string("null")) +
         ",\"address\":" + json_string(ipv4_text(source->ip)) +
         ",\"protocol\":" + json_string(protocol_name(source->protocol)) + "}";
}

std::string json_level(std::int16_t value) { return value < 0 ? "null" : std::to_string(value); }

}  // namespace

std::string event_json(const ShownEvent& shown, const EventClock& clock) {
  const Event& e = shown.event;
  std::string json = "{\"time\":" + number(e.time - clock.time_zero, 6) +
                     ",\"utc\":" + json_string(utc_text(event_utc_ns(e, clock))) +
                     ",\"kind\":" + json_string(event_kind_name(e.kind)) +
                     ",\"universe\":" + (e.has_universe ? std::to_string(e.universe) : std::string("null")) +
                     ",\"channel\":" + (e.channel > 0 ? std::to_string(e.channel) : std::string("null")) +
                     ",\"source\":" + json_source(shown.source);
  if (shown.other) json += ",\"other_source\":" + json_source(shown.other);
  json += ",\"detail\":" + json_string(event_detail(shown)) + ",\"count\":" + std::to_string(e.count);
  if (e.kind == EventKind::PriorityChanged || e.kind == EventKind::Glitch || e.kind == EventKind::SyncChanged ||
      e.kind == EventKind::PerAddressPriorityChanged) {
    json += ",\"before\":" + json_level(e.before) + ",\"after\":" + json_level(e.after);
  }
  json += "}";
  return json;
}

namespace {

std::string csv_cell(std::string_view text) {
  std::string cell = "\"";
  for (const char c : spreadsheet_cell(text)) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

}  // namespace

std::string event_csv_header() {
  return R"("time","utc","kind","universe","channel","source name","source cid","source address","detail","count")";
}

std::string event_csv_row(const ShownEvent& shown, const EventClock& clock) {
  const Event& e = shown.event;
  const auto& source = shown.source;
  const std::string cells[] = {
      number(e.time - clock.time_zero, 6),
      utc_text(event_utc_ns(e, clock)),
      std::string(event_kind_name(e.kind)),
      e.has_universe ? std::to_string(e.universe) : std::string(),
      e.channel > 0 ? std::to_string(e.channel) : std::string(),
      source ? source->name : std::string(),
      source && source->has_cid ? cid_text(source->cid) : std::string(),
      source ? ipv4_text(source->ip) : std::string(),
      event_detail(shown),
      std::to_string(e.count),
  };
  std::string row;
  for (const std::string& cell : cells) row += (row.empty() ? "" : ",") + csv_cell(cell);
  return row;
}

}  // namespace lumivane
