// SPDX-License-Identifier: Apache-2.0
#include "display/viewer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumivane {
namespace {

TEST(ViewerText, LevelsInEveryFormat) {
  struct Case {
    std::uint8_t level;
    const char* decimal;
    const char* percent;
    const char* hex;
  };
  const Case cases[] = {
      {0, "0", "0%", "00"},       {1, "1", "1%", "01"},        // 0.39 %: a lit channel never reads 0%
      {2, "2", "1%", "02"},       {3, "3", "1%", "03"},        // 1.2 %
      {127, "127", "50%", "7F"},  {128, "128", "50%", "80"},   // 49.8 % rounds up
      {191, "191", "75%", "BF"},  {253, "253", "99%", "FD"},   // 74.9 %, 99.2 %
      {254, "254", "99%", "FE"},  {255, "255", "100%", "FF"},  // 99.6 %: only full reads 100%
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    EXPECT_EQ(level_text(c.level, LevelFormat::Decimal), c.decimal);
    EXPECT_EQ(level_text(c.level, LevelFormat::Percent), c.percent);
    EXPECT_EQ(level_text(c.level, LevelFormat::Hex), c.hex);
  }
  EXPECT_EQ(level_format_name(LevelFormat::Decimal), "0-255");
  EXPECT_EQ(level_format_name(LevelFormat::Percent), "%");
  EXPECT_EQ(level_format_name(LevelFormat::Hex), "Hex");
}

TEST(ViewerText, ArtNetAddressesAndHoverTexts) {
  EXPECT_EQ(artnet_address(35), (ArtNetAddress{0, 2, 3}));
  EXPECT_EQ(artnet_address(0x7FFF), (ArtNetAddress{127, 15, 15}));
  EXPECT_EQ(artnet_address_text(547), "2:2:3");
  // The window's Net counts from 1: each Art-Net address has the window's reading beside it.
  EXPECT_EQ(universe_hover_text(35, 44), "Universe 35 (Art-Net 0:2:3 = Net 1 \u00B7 2 \u00B7 3)\n44.0 packets/s");
  EXPECT_EQ(universe_hover_text(0, 0.04), "Universe 0 (Art-Net 0:0:0 = Net 1 \u00B7 0 \u00B7 0)\n0.0 packets/s");
  EXPECT_EQ(subnet_hover_text(32, 88.25),
            "Universes 32-47 (Art-Net 0:2:0 to 0:2:15 = Net 1 \u00B7 2 \u00B7 0 to 15)\n88.2 packets/s");
  EXPECT_EQ(subnet_hover_text(256 + 240, 0),
            "Universes 496-511 (Art-Net 1:15:0 to 1:15:15 = Net 2 \u00B7 15 \u00B7 0 to 15)\n0.0 packets/s");
}

TEST(ViewerText, AgesOfEverySize) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{-0.01, "0.0 s"},  // a clock read just before the stamp
                        {0.27, "0.2 s"},       {9.99, "9.9 s"},      {10, "10 s"},
                        {59.9, "59 s"},        {60, "1 min 00 s"},   {185, "3 min 05 s"},
                        {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {7530, "2 h 05 min"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(age_text(c.seconds), c.text);
  }
}

SourceView sacn_source() {
  SourceView source;
  source.protocol = Protocol::sACN;
  source.ip = 0xC0A8010A;  // 192.168.1.10
  source.name = "Desk A";
  source.cid = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  source.priority = 120;
  source.packets_per_second = 43.96;
  source.sequence_errors = 3;
  source.jumps = 7;
  source.status = SourceStatus::Live;
  source.first_seen = 40;
  source.last_seen = 99.9;
  return source;
}

TEST(ViewerText, SourceRows) {
  const SourceView sacn = sacn_source();
  SourceView per_address = sacn;
  per_address.per_address_priority = true;
  SourceView artnet;
  artnet.ip = 0x0A000001;  // 10.0.0.1
  artnet.priority = 0;
  artnet.status = SourceStatus::Lost;
  artnet.first_seen = 1;
  artnet.last_seen = 95;

  const std::vector<std::string> sacn_row = {"192.168.1.10", "Desk A", "deadbeef", "sACN",
                                             "120",          "-",      "44.0",     "3",
                                             "7",            "live",   "1 min 00 s ago", "0.1 s ago"};
  const std::vector<std::string> artnet_row = {"10.0.0.1", "",    "-", "Art-Net", "-",
                                               "-",        "0.0", "0", "0",       "lost",
                                               "1 min 39 s ago", "5.0 s ago"};
  for (int c = 0; c < static_cast<int>(SourceColumn::Count); ++c) {
    const auto column = static_cast<SourceColumn>(c);
    SCOPED_TRACE(std::string(source_heading(column)));
    EXPECT_EQ(source_cell_text(sacn, column, 100), sacn_row[static_cast<std::size_t>(c)]);
    EXPECT_EQ(source_cell_text(artnet, column, 100), artnet_row[static_cast<std::size_t>(c)]);
  }
  EXPECT_EQ(source_cell_text(per_address, SourceColumn::Priority, 100), "120 per-address");
  const SourceStatus statuses[] = {SourceStatus::Live, SourceStatus::Lost, SourceStatus::Terminated,
                                   SourceStatus::Preview};
  const char* texts[] = {"live", "lost", "terminated", "preview"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(source_status_text(statuses[i]), texts[i]);
}

// What the monitor does not believe of a source is marked where the value is shown.
TEST(ViewerText, SourceMarksForWhatIsNotBelieved) {
  SourceView source = sacn_source();
  source.priority = 255;
  source.priority_out_of_range = true;
  source.cid_conflict = true;
  EXPECT_EQ(source_cell_text(source, SourceColumn::Priority, 100), "255 (out of range)");
  EXPECT_EQ(source_cell_text(source, SourceColumn::Cid, 100), "deadbeef CID conflict");
  source.per_address_priority = true;
  EXPECT_EQ(source_cell_text(source, SourceColumn::Priority, 100), "255 (out of range) per-address");
  SourceView third = SourceView{};
  third.beyond_node_merge = true;
  EXPECT_EQ(source_cell_text(third, SourceColumn::State, 100), "live, ignored by nodes");
  UniverseDetail detail;
  detail.frame = DmxFrame(std::vector<std::uint8_t>{1});
  detail.sources = {source};
  detail.owners[0] = {0, SlotReason::Single, 200};  // merged as the highest priority there is
  EXPECT_EQ(slot_tooltip_text(1, detail),
            "Channel 1\nLevel 1 = 1% = 0x01\nSource: 192.168.1.10 \"Desk A\" (sACN, priority 255 (out of range))\n"
            "Winning priority 200 (universe priority)");
}

UniverseSummary summary(UniverseId universe, Protocol protocol, std::size_t live, double rate,
                        std::optional<double> seen) {
  UniverseSummary row;
  row.universe = universe;
  row.protocol = protocol;
  row.live_sources = live;
  row.packets_per_second = rate;
  row.last_seen = seen;
  return row;
}

TEST(ViewerText, UniverseRows) {
  const UniverseSummary artnet = summary(35, Protocol::ArtNet, 2, 88, 99.5);
  const UniverseSummary sacn = summary(1, Protocol::sACN, 0, 0, 40);
  const UniverseSummary announced = summary(7, Protocol::sACN, 0, 0, std::nullopt);
  const std::vector<std::vector<std::string>> expected = {
      {"Art-Net", "35", "Net 1 \u00B7 2 \u00B7 3", "2", "88.0", "0.5 s ago"},
      {"sACN", "1", "-", "0", "0.0", "1 min 00 s ago"},
      {"sACN", "7", "-", "0", "0.0", "announced"},
  };
  const UniverseSummary* rows[] = {&artnet, &sacn, &announced};
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    for (int c = 0; c < static_cast<int>(UniverseColumn::Count); ++c) {
      SCOPED_TRACE(testing::Message()
                   << "row " << r << " " << universe_heading(static_cast<UniverseColumn>(c)));
      EXPECT_EQ(universe_cell_text(*rows[r], static_cast<UniverseColumn>(c), 100),
                expected[r][static_cast<std::size_t>(c)]);
    }
  }
}

// Where an announced universe is listed, so is who announces it; a name from the network is
// shown inert.
TEST(ViewerText, AnnouncedUniversesNameTheirAnnouncers) {
  UniverseSummary row = summary(7, Protocol::sACN, 0, 0, std::nullopt);
  row.announced_by = {{"Desk A", 0x0A000001, {}}, {"", 0x0A000002, {}}};
  EXPECT_EQ(universe_cell_text(row, UniverseColumn::LastSeen, 100),
            "announced by Desk A (10.0.0.1), (10.0.0.2)");
  row.announced_by = {{"Desk\xE2\x80\xAE" "B", 0x0A000003, {}}};  // U+202E, right-to-left override
  EXPECT_EQ(universe_cell_text(row, UniverseColumn::LastSeen, 100), "announced by Desk[U+202E]B (10.0.0.3)");
  row.announcers = 1024;  // only the first few are named
  EXPECT_EQ(universe_cell_text(row, UniverseColumn::LastSeen, 100),
            "announced by Desk[U+202E]B (10.0.0.3) and 1023 more");
}

// A name that reorders what follows it ("desk" + U+202E + "gnp.exe" reads "deskexe.png") is
// shown with its control written out, wherever a text of the viewer quotes it.
TEST(ViewerText, NamesFromTheNetworkShowTheirControls) {
  const std::string sent = "desk\xE2\x80\xAEgnp.exe";
  SourceView source = sacn_source();
  source.name = sent;
  UniverseDetail detail;
  detail.frame = DmxFrame(std::vector<std::uint8_t>{9});
  detail.sources = {source};
  detail.owners[0] = {0, SlotReason::Single};
  UniverseSummary announced = summary(7, Protocol::sACN, 0, 0, std::nullopt);
  announced.announced_by = {{sent, 0x0A000001, {}}};
  announced.announcers = 1;
  const std::pair<const char*, std::string> shown[] = {
      {"source table", source_cell_text(source, SourceColumn::Name, 100)},
      {"slot hover", slot_tooltip_text(1, detail)},
      {"universe list", universe_cell_text(announced, UniverseColumn::LastSeen, 100)},
  };
  for (const auto& [where, text] : shown) {
    SCOPED_TRACE(where);
    EXPECT_NE(text.find("desk[U+202E]gnp.exe"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos) << "the control itself reaches the screen";
  }
}

TEST(ViewerText, UniverseOrderSortsFiltersAndBreaksTiesByNumber) {
  const std::vector<UniverseSummary> rows = {
      summary(5, Protocol::ArtNet, 1, 40, 99),         // 0
      summary(2, Protocol::sACN, 0, 0, 50),            // 1
      summary(9, Protocol::sACN, 2, 40, 98),           // 2
      summary(1, Protocol::sACN, 0, 0, std::nullopt),  // 3, announced only
      summary(3, Protocol::ArtNet, 1, 10, 97),         // 4
  };
  struct Case {
    UniverseColumn column;
    bool descending;
    bool active_only;
    std::vector<std::uint32_t> shown;
  };
  const Case cases[] = {
      {UniverseColumn::Universe, false, false, {3, 1, 4, 0, 2}},
      {UniverseColumn::Universe, true, false, {2, 0, 4, 1, 3}},
      {UniverseColumn::Universe, false, true, {4, 0, 2}},
      {UniverseColumn::Rate, true, false, {0, 2, 4, 3, 1}},  // equal rates by ascending number
      {UniverseColumn::Rate, false, false, {3, 1, 4, 0, 2}},
      {UniverseColumn::Sources, true, true, {2, 4, 0}},
      {UniverseColumn::LastSeen, false, false, {3, 1, 4, 2, 0}},  // announced sorts as oldest
      {UniverseColumn::Protocol, false, false, {4, 0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << universe_heading(c.column) << (c.descending ? " desc" : " asc")
                                    << (c.active_only ? " active" : ""));
    EXPECT_EQ(universe_row_order(rows, {c.column, c.descending, c.active_only}), c.shown);
  }
}

// Two consoles, one sending per-address priority (0xDD): each channel's hover names the
// winner, the priority it won at and where that priority came from, and what every live
// source sends there at what priority.
TEST(ViewerText, SlotTooltipsNameTheSourceAndWhyItWins) {
  UniverseDetail detail;
  detail.universe = 1;
  detail.frame = DmxFrame(std::vector<std::uint8_t>{255, 128, 0, 10});
  SourceView desk = sacn_source();  // universe priority 120
  desk.levels = DmxFrame(std::vector<std::uint8_t>{255, 100, 0});
  SourceView backup = sacn_source();
  backup.priority = 50;
  backup.name = "Backup";
  backup.ip = 0x7F000002;
  backup.per_address_priority = true;
  backup.levels = DmxFrame(std::vector<std::uint8_t>{10, 128, 0, 10});
  backup.slot_priorities = DmxFrame(std::vector<std::uint8_t>{50, 150, 0, 50});
  detail.sources = {desk, backup};
  detail.owners[0] = {0, SlotReason::Priority, 120, false};
  detail.owners[1] = {1, SlotReason::Priority, 150, true};
  detail.owners[2] = {0, SlotReason::Single, 120, false};
  detail.owners[3] = {1, SlotReason::Single, 50, true};

  const std::string desk_line = "Source: 192.168.1.10 \"Desk A\" (sACN, priority 120)\n";
  const std::string backup_line = "Source: 127.0.0.2 \"Backup\" (sACN, priority 50)\n";
  const std::pair<std::size_t, std::string> cases[] = {
      {1, "Channel 1\nLevel 255 = 100% = 0xFF\n" + desk_line +
              "Winning priority 120 (universe priority)\nMerge winner: highest priority\nLive sources:\n"
              "  192.168.1.10 \"Desk A\": 255 at priority 120\n  127.0.0.2 \"Backup\": 10 at per-address 50"},
      // The per-address 150 beats the other desk's universe priority of 120.
      {2, "Channel 2\nLevel 128 = 50% = 0x80\n" + backup_line +
              "Winning priority 150 (per-address)\nMerge winner: highest priority\nLive sources:\n"
              "  192.168.1.10 \"Desk A\": 100 at priority 120\n  127.0.0.2 \"Backup\": 128 at per-address 150"},
      {3, "Channel 3\nLevel 0 = 0% = 0x00\n" + desk_line +
              "Winning priority 120 (universe priority)\nLive sources:\n"
              "  192.168.1.10 \"Desk A\": 0 at priority 120\n  127.0.0.2 \"Backup\": 0, not driving (per-address 0)"},
      {4, "Channel 4\nLevel 10 = 4% = 0x0A\n" + backup_line +
              "Winning priority 50 (per-address)\nLive sources:\n"
              "  192.168.1.10 \"Desk A\": not in its frame\n  127.0.0.2 \"Backup\": 10 at per-address 50"},
      {5, "Channel 5\nNot in the received frame"},
  };
  for (const auto& [channel, text] : cases) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(slot_tooltip_text(channel, detail), text);
  }

  // With one live source left, the hover lists no others.
  detail.sources[1].status = SourceStatus::Lost;
  EXPECT_EQ(slot_tooltip_text(1, detail), "Channel 1\nLevel 255 = 100% = 0xFF\n" + desk_line +
                                              "Winning priority 120 (universe priority)\nMerge winner: highest priority");
  detail.owners[2] = {-1, SlotReason::None};
  EXPECT_EQ(slot_tooltip_text(3, detail), "Channel 3\nLevel 0 = 0% = 0x00\nNo live source drives it");

  detail.sources = {SourceView{}};  // Art-Net: no name, no priority
  detail.sources[0].ip = 0x0A000001;
  detail.owners[3] = {0, SlotReason::Single};
  EXPECT_EQ(slot_tooltip_text(4, detail), "Channel 4\nLevel 10 = 4% = 0x0A\nSource: 10.0.0.1 (Art-Net)");
  detail.owners[3] = {5, SlotReason::Single};  // an owner past the list drives nothing
  EXPECT_EQ(slot_tooltip_text(4, detail), "Channel 4\nLevel 10 = 4% = 0x0A\nNo live source drives it");
}

TEST(ViewerText, HeadingCountsLiveSourcesAndTheirRate) {
  EXPECT_EQ(viewer_heading_text(35, std::nullopt), "Universe 35 - not received");
  UniverseDetail detail;
  detail.sources = {sacn_source(), sacn_source(), sacn_source()};
  detail.sources[1].status = SourceStatus::Lost;
  detail.sources[1].packets_per_second = 0;
  detail.sources[2].status = SourceStatus::Preview;
  // Two desks at 44/s make a universe refreshed 44 times a second, not 88.
  EXPECT_EQ(viewer_heading_text(1, detail), "sACN Universe 1 - 2 live sources, 44.0 packets/s each");
  detail.sources[2].packets_per_second = 30;
  EXPECT_EQ(viewer_heading_text(1, detail), "sACN Universe 1 - 2 live sources - 44.0 / 30.0 packets/s");
  detail.sources.resize(1);
  EXPECT_EQ(viewer_heading_text(1, detail), "sACN Universe 1 - 1 live source - 44.0 packets/s");
  detail.sources[0].status = SourceStatus::Lost;
  EXPECT_EQ(viewer_heading_text(1, detail), "sACN Universe 1 - 0 live sources");
}

// sACN numbers its universes without an address structure; Art-Net's Port-Address is
// written with the window's Net (counted from 1) beside it.
TEST(ViewerText, TitleNumbersTheUniverseAsItsSourcesDo) {
  SourceView artnet;
  artnet.ip = 0x0A000001;
  const SourceView sacn = sacn_source();
  struct Case {
    UniverseId universe;
    std::vector<SourceView> sources;
    const char* title;
  };
  const Case cases[] = {
      {40000, {sacn}, "sACN Universe 40000"},
      {257, {sacn}, "sACN Universe 257"},
      {257, {artnet}, "Art-Net Port-Address 257 (Net 2 \u00B7 0 \u00B7 1)"},
      {0, {artnet}, "Art-Net Port-Address 0 (Net 1 \u00B7 0 \u00B7 0)"},
      {1, {artnet, sacn}, "sACN Universe 1 and Art-Net Port-Address 1 (Net 1 \u00B7 0 \u00B7 1)"},
      {7, {}, "Universe 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    UniverseDetail detail;
    detail.sources = c.sources;
    EXPECT_EQ(universe_title_text(c.universe, detail), c.title);
  }
  EXPECT_EQ(universe_title_text(40000, std::nullopt), "Universe 40000");
}

// A technician sees that a universe is synchronised, by what, and whether the sync
// packets still come.
TEST(ViewerText, SyncAddressOnTheSourcesAndInTheHeading) {
  SourceView source = sacn_source();
  EXPECT_EQ(source_cell_text(source, SourceColumn::Sync, 100), "-") << "not synchronised";
  source.sync_address = 300;
  EXPECT_EQ(source_cell_text(source, SourceColumn::Sync, 100), "300 (no sync packets)");
  source.sync_arriving = true;
  EXPECT_EQ(source_cell_text(source, SourceColumn::Sync, 100), "300");

  UniverseDetail detail;
  detail.sources = {source};
  detail.syncs = {{300, 1234, 44.0, true}, {301, 10, 0, false}};
  EXPECT_EQ(viewer_heading_text(1, detail),
            "sACN Universe 1 - 1 live source - 44.0 packets/s - sync 300: 44.0 packets/s"
            " - sync 301: no sync packets");
}

TEST(ViewerText, TheWholeCidAsAUuid) {
  EXPECT_EQ(cid_text({0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
            "deadbeef-0102-0304-0506-0708090a0b0c");
  EXPECT_EQ(cid_text({}), "00000000-0000-0000-0000-000000000000");
}

TEST(ViewerText, AUniverseWhoseGroupIsNotJoinedSaysWhy) {
  struct Case {
    GroupMembership membership;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{GroupJoin::NotNeeded, ""}, std::nullopt},
      {{GroupJoin::Joined, ""}, std::nullopt},
      {{GroupJoin::Joining, ""}, "Joining universe 40000's multicast group 239.255.156.64..."},
      {{GroupJoin::Off, ""},
       "\"Join multicast\" is off: universe 40000's multicast group 239.255.156.64 is not joined, so only sACN "
       "sent to this machine's address arrives."},
      {{GroupJoin::Failed, "No buffer space available"},
       "Could not join universe 40000's multicast group 239.255.156.64 (No buffer space available): only sACN "
       "sent to this machine's address arrives."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.membership.state));
    EXPECT_EQ(group_membership_text(40000, c.membership), c.text);
  }
  EXPECT_EQ(group_membership_text(1, {GroupJoin::Joining, ""}), "Joining universe 1's multicast group 239.255.0.1...");
}

TEST(ViewerText, ClipboardHoldsOneTabSeparatedLinePerChannel) {
  const std::vector<std::uint8_t> three = {0, 127, 255};
  EXPECT_EQ(levels_clipboard_text(DmxFrame(three)), "1\t0\n2\t127\n3\t255\n");
  EXPECT_EQ(levels_clipboard_text(DmxFrame()), "");
  const std::string full = levels_clipboard_text(DmxFrame::zeros(600));  // cut at 512
  EXPECT_EQ(full.substr(full.size() - 6), "512\t0\n");
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 512);
}

}  // namespace
}  // namespace lumivane
