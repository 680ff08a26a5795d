// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "events/event_text.h"

namespace lumivane {
namespace {

// Pins down the text forms of events: kind names, JSON strings, and a whole event as a display
// line, a CSV row or a JSON object. The tests fill a ShownEvent by hand and pass it with an
// EventClock to event_line, event_csv_row and event_json. Source names come from the network, so
// several cases check that control characters, quotes and formula openers cannot change the
// structure of the output. Whole strings are compared, field order and decimals included, so a
// change of format must be made here too.
TEST(EventKinds, CarryTheirNamesBothWays) {
  const char* names[] = {"source_appeared", "source_lost", "source_terminated", "source_returned",
                         "priority_changed", "per_address_priority_changed", "sync_changed", "cid_conflict",
                         "sequence_gap", "sequence_error", "rate_drop", "universe_dark", "universe_back",
                         "slot_fight", "glitch", "node_gone", "node_back", "rule_violation", "datagrams_lost"};
  // This has to stop the test on a mismatch, because the loop indexes names up to
  // EVENT_KIND_COUNT. The names must stand in the order of the enum's values.
  ASSERT_EQ(std::size(names), EVENT_KIND_COUNT);
  for (std::size_t i = 0; i < EVENT_KIND_COUNT; ++i) {
    EXPECT_EQ(event_kind_name(static_cast<EventKind>(i)), names[i]);
    EXPECT_EQ(event_kind_from_name(names[i]), static_cast<EventKind>(i));
  }
  // A known name with more letters after it is no match.
  EXPECT_FALSE(event_kind_from_name("glitches"));
}

// The strings with control bytes give their length, since a plain literal would end at the NUL.
// Printable text beyond ASCII passes unescaped, but U+2028 and U+2029 do not.
TEST(EventText, JsonStringsEscapeWhatANetworkNameCanHold) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"Desk A", R"("Desk A")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"line\nbreak\ttab\rcr", R"("line\nbreak\ttab\rcr")"},
      {std::string("\x1b]0;owned\x07", 10), R"("\u001b]0;owned\u0007")"},
      {std::string("nul\0in", 6), R"("nul\u0000in")"},
      {"del\x7f", R"("del\u007f")"},
      {"js\u2028end\u2029", R"("js\u2028end\u2029")"},
      {"é ü 灯", "\"é ü 灯\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

TEST(EventText, ANetworkNameCannotBreakALineNorRunInASpreadsheet) {
  ShownEvent shown;
  shown.event.time = 1;
  shown.event.kind = EventKind::SourceLost;
  shown.source = EventSource{Protocol::sACN, 0x0A000001, Cid{}, true, "=HYPERLINK(\"x\")\x1b]0;t\x07\nrow"};
  const std::string line = event_line(shown, {});
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\x07'), std::string::npos);
  EXPECT_NE(line.find("=HYPERLINK"), std::string::npos) << "shown, as text";

  EXPECT_EQ(event_csv_header(),
            R"("time","utc","kind","universe","channel","source name","source cid","source address","detail","count")");
  const std::string row = event_csv_row(shown, {});
  EXPECT_EQ(row.find('\n'), std::string::npos);
  EXPECT_EQ(row.find('\x1b'), std::string::npos);
  // Quotes are doubled, control characters become visible symbols, and the leading apostrophe
  // makes a spreadsheet take the cell as text.
  EXPECT_NE(row.find(R"(,"'=HYPERLINK(""x"")␛]0;t␇␊row",)"), std::string::npos) << row;
  // Searching backwards from position 0 can match only at the start of the row.
  EXPECT_EQ(row.rfind(R"("1.000000","1970-01-01T00:00:01.000000Z","source_lost","0","",)", 0), 0u) << row;
  shown.source->name = "-5 dB";
  EXPECT_NE(event_csv_row(shown, {}).find(R"(,"'-5 dB",)"), std::string::npos);
}

TEST(EventText, AJsonLineHoldsTheFieldsAScriptReads) {
  ShownEvent shown;
  shown.event.time = 12.5;
  shown.event.kind = EventKind::Glitch;
  shown.event.universe = 3;
  shown.event.last_universe = 3;
  shown.event.channel = 30;
  shown.event.before = 200;
  shown.event.after = 0;
  shown.event.value = 200;
  shown.source = EventSource{Protocol::sACN, 0x0A000001, Cid{0xde, 0xad}, true, "<b>\"Desk\"</b>"};
  // The clock puts 2.5 s at the given UTC moment, so the event at 12.5 s shows as 10.000000.
  const EventClock clock{2.5, 1'767'225'600'000'000'000};
  EXPECT_EQ(event_json(shown, clock),
            R"({"time":10.000000,"utc":"2026-01-01T00:00:10.000000Z","kind":"glitch","universe":3,"channel":30,)"
            R"("source":{"name":"<b>\"Desk\"</b>","cid":"dead0000-0000-0000-0000-000000000000","address":"10.0.0.1",)"
            R"("protocol":"sACN"},"detail":"channel 30: 200 → 0 → 200 within 3 frames","count":1,"before":200,"after":0})");
  EXPECT_EQ(event_line(shown, clock),
            "10.000000  2026-01-01T00:00:10.000000Z  glitch  universe 3  channel 30  <b>\"Desk\"</b> (10.0.0.1, CID "
            "dead0000-0000-0000-0000-000000000000)  channel 30: 200 → 0 → 200 within 3 frames");
  ShownEvent node;
  node.event.kind = EventKind::NodeGone;
  node.event.has_universe = false;
  EXPECT_NE(event_json(node, {}).find(R"("universe":null,"channel":null,"source":null)"), std::string::npos);
}

}  // namespace
}  // namespace lumivane
