// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>

#include <QLabel>

#include "app_fixture.h"
#include "support/e131_packet_builder.h"
#include "support/udp_capture.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/viewer_windows.h"

namespace lumivane {
namespace {

using testing::AppFixture;

// An sACN source of universe 1 as a desk runs it: its own CID, name, priority and sequence.
struct Desk {
  testing::E131Packet packet;

  Desk(std::uint8_t cid0, const char* name, std::uint8_t priority, std::vector<std::uint8_t> levels) {
    packet.cid = {cid0, 0xb2, 0xc3, 0xd4, 0, 0, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55};
    packet.source_name = name;
    packet.priority = priority;
    packet.universe = 1;
    packet.channels = std::move(levels);
  }
  // Per-address priorities (START code 0xDD) sent after each frame of levels, when set;
  // one sequence counts both, as E1.31 asks of a source.
  std::vector<std::uint8_t> priorities;

  void send(std::uint16_t port) {
    testing::send_to_loopback(port, packet.build());
    ++packet.sequence;
    if (priorities.empty()) return;
    testing::E131Packet priority_packet = packet;
    priority_packet.start_code = 0xDD;
    priority_packet.channels = priorities;
    testing::send_to_loopback(port, priority_packet.build());
    ++packet.sequence;
  }
};

// The main window's engine receiving two desks on a real loopback socket, and its viewer
// on universe 1 reading what the monitor made of them, on the clock the test sets.
class ViewerOnLiveTraffic : public AppFixture {
 protected:
  ViewerWindow* window = nullptr;
  Desk main_desk{0xa1, "Desk A (main)", 120, testing::ramp(512)};
  Desk backup{0x5e, "Desk B (backup)", 100, std::vector<std::uint8_t>(512, 200)};

  void SetUp() override {
    engine_.settings().protocol_mode.store(Protocol::sACN);
    start();
    window = panels_.viewers->open(1);
  }
  void TearDown() override { stop(); }

  QString source_cell(const QString& name, SourceColumn column) const {
    const QAbstractItemModel& table = *window->sources_model();
    for (int row = 0; row < table.rowCount(); ++row) {
      if (table.index(row, static_cast<int>(SourceColumn::Name)).data().toString() == name)
        return table.index(row, static_cast<int>(column)).data().toString();
    }
    return "(no row for " + name + ")";
  }
  QString list_cell(UniverseColumn column) const {
    const UniverseListModel& list = *window->universes_model();
    const auto row = list.row_of(1);
    return row ? list.index(*row, static_cast<int>(column)).data().toString() : "(no row)";
  }
  // Sends from `desks` until the viewer's own refresh shows what `shown` asks for: a
  // datagram may be read before the run's receiver is up, and the refresh runs on its timer.
  bool send_until(std::initializer_list<Desk*> desks, const std::function<bool()>& shown) {
    return testing::pump_until([&] {
      for (Desk* desk : desks) desk->send(wire_.ports[1]);
      return shown();
    });
  }
};

TEST_F(ViewerOnLiveTraffic, TwoSacnDesksShowTheWinnerBothSourcesAndTheirAgesThenTheLoss) {
  ASSERT_TRUE(send_until({&main_desk, &backup}, [&] {
    return window->sources_model()->rowCount() == 2 && window->cv_levels->cell_text(0) == "1";
  }));
  // The loop above may leave datagrams queued. One that is read after the clock moves
  // would be stamped later, so the clock moves only once a last packet of the main desk,
  // sent after everything else, shows: one socket reads its datagrams in order.
  backup.send(wire_.ports[1]);
  main_desk.packet.channels[511] = 77;
  main_desk.send(wire_.ports[1]);
  ASSERT_TRUE(testing::pump_until([&] { return window->cv_levels->cell_text(511) == "77"; }));

  // The grid: priority 120 over 100 gives every slot to the main desk, even where the
  // backup's 200 is the higher level.
  const std::pair<int, const char*> main_levels[] = {
      {0, "1"}, {99, "100"}, {254, "255"}, {255, "0"}, {511, "77"}};
  for (const auto& [cell, level] : main_levels) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(window->cv_levels->cell_text(cell), level);
    const SlotOwner owner = window->cv_levels->shown().owners[static_cast<std::size_t>(cell)];
    EXPECT_EQ(owner.reason, SlotReason::Priority);
    ASSERT_GE(owner.source, 0);
    EXPECT_EQ(window->cv_levels->shown().sources.at(static_cast<std::size_t>(owner.source)).name,
              "Desk A (main)");
  }
  EXPECT_THAT(window->cv_levels->tooltip_text(0).toStdString(),
              ::testing::EndsWith("Source: 127.0.0.1 \"Desk A (main)\" (sACN, priority 120)\n"
                                  "Winning priority 120 (universe priority)\n"
                                  "Merge winner: highest priority\n"
                                  "Live sources:\n"
                                  "  127.0.0.1 \"Desk A (main)\": 1 at priority 120\n"
                                  "  127.0.0.1 \"Desk B (backup)\": 200 at priority 100"));

  // The source table: both desks, told apart by CID.
  struct Row {
    const char* name;
    const char* cid;
    const char* priority;
  };
  for (const Row& row :
       {Row{"Desk A (main)", "a1b2c3d4", "120"}, Row{"Desk B (backup)", "5eb2c3d4", "100"}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(source_cell(row.name, SourceColumn::Ip), "127.0.0.1");
    EXPECT_EQ(source_cell(row.name, SourceColumn::Cid), row.cid);
    EXPECT_EQ(source_cell(row.name, SourceColumn::Protocol), "sACN");
    EXPECT_EQ(source_cell(row.name, SourceColumn::Priority), row.priority);
    EXPECT_EQ(source_cell(row.name, SourceColumn::State), "live");
    EXPECT_EQ(source_cell(row.name, SourceColumn::SequenceErrors), "0");
    EXPECT_EQ(source_cell(row.name, SourceColumn::FirstSeen), "0.0 s ago");
  }
  EXPECT_EQ(list_cell(UniverseColumn::Protocol), "sACN");
  EXPECT_EQ(list_cell(UniverseColumn::Sources), "2");
  EXPECT_THAT(window->lbl_universe->text().toStdString(), ::testing::HasSubstr("2 live sources"));

  // Ages count from the receiver's stamps on the monitor's clock: 1.5 s later they read
  // 1.5 s, not the time since the machine started nor a clamped zero.
  clock_.set(101.5);
  ASSERT_TRUE(testing::pump_until([&] { return list_cell(UniverseColumn::LastSeen) == "1.5 s ago"; }))
      << list_cell(UniverseColumn::LastSeen).toStdString();
  EXPECT_EQ(source_cell("Desk A (main)", SourceColumn::FirstSeen), "1.5 s ago");
  EXPECT_EQ(source_cell("Desk B (backup)", SourceColumn::LastSeen), "1.5 s ago");

  // The main desk falls silent; 2.5 s after its last packet it is lost and the backup,
  // still sending, drives every slot alone.
  clock_.set(102.6);
  ASSERT_TRUE(send_until({&backup}, [&] {
    return source_cell("Desk A (main)", SourceColumn::State) == "lost" &&
           window->cv_levels->cell_text(0) == "200";
  }));
  EXPECT_EQ(source_cell("Desk A (main)", SourceColumn::LastSeen), "2.6 s ago");
  EXPECT_EQ(source_cell("Desk A (main)", SourceColumn::FirstSeen), "2.6 s ago");
  EXPECT_EQ(source_cell("Desk A (main)", SourceColumn::Rate), "0.0");
  EXPECT_EQ(source_cell("Desk B (backup)", SourceColumn::State), "live");
  EXPECT_EQ(source_cell("Desk B (backup)", SourceColumn::LastSeen), "0.0 s ago");
  EXPECT_EQ(source_cell("Desk B (backup)", SourceColumn::FirstSeen), "2.6 s ago");
  for (const int cell : {0, 255, 511}) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(window->cv_levels->cell_text(cell), "200");
    EXPECT_EQ(window->cv_levels->shown().owners[static_cast<std::size_t>(cell)].reason, SlotReason::Single);
  }
  EXPECT_EQ(list_cell(UniverseColumn::Sources), "1");
  EXPECT_EQ(list_cell(UniverseColumn::LastSeen), "0.0 s ago");
  EXPECT_THAT(window->lbl_universe->text().toStdString(), ::testing::HasSubstr("1 live source "));
}

// Three desks on universe 1, all at universe priority 100: Desk A also sends per-address
// priorities (0xDD), 150 on channels 1-10 and 50 elsewhere, so it wins 1-10 by priority and
// leaves the rest to the other two, which merge by highest level: Desk C's 250 on 21-35
// beats Desk B's 200, Desk B wins everything else.
TEST_F(ViewerOnLiveTraffic, ThreeDesksByPriorityPerAddressPriorityAndHtp) {
  Desk a{0xa1, "Desk A", 100, std::vector<std::uint8_t>(512, 100)};
  a.priorities.assign(512, 50);
  std::fill_n(a.priorities.begin(), 10, 150);
  Desk b{0xb1, "Desk B", 100, std::vector<std::uint8_t>(512, 200)};
  std::vector<std::uint8_t> c_levels(512, 0);
  std::fill(c_levels.begin() + 20, c_levels.begin() + 35, 250);
  Desk c{0xc1, "Desk C", 100, c_levels};
  ASSERT_TRUE(send_until({&a, &b, &c}, [&] {
    const LevelGridCanvas& grid = *window->cv_levels;
    return window->sources_model()->rowCount() == 3 && grid.cell_text(4) == "100" && grid.cell_text(24) == "250" &&
           grid.cell_text(100) == "200";
  }));
  const LevelGridCanvas& grid = *window->cv_levels;
  const auto winner_name = [&](int cell) {
    const auto source = grid.winner(cell);
    return source ? grid.shown().sources.at(*source).name : std::string("(none)");
  };
  const std::pair<int, const char*> winners[] = {{0, "Desk A"}, {9, "Desk A"},  {10, "Desk B"}, {19, "Desk B"},
                                                 {20, "Desk C"}, {34, "Desk C"}, {35, "Desk B"}, {511, "Desk B"}};
  for (const auto& [cell, name] : winners) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(winner_name(cell), name);
    // The cell's mark is the colour beside its winner's row in the sources table.
    const QAbstractItemModel& table = *window->sources_model();
    const auto row = static_cast<int>(*grid.winner(cell));
    EXPECT_EQ(table.index(row, static_cast<int>(SourceColumn::Name)).data().toString(), name);
    EXPECT_EQ(grid.mark_colour(cell),
              table.index(row, static_cast<int>(SourceColumn::Ip)).data(Qt::DecorationRole).value<QColor>());
  }
  EXPECT_EQ(window->lbl_control->text(), "3 sources: Desk B 487 channels, Desk C 15, Desk A 10 (per-address priority, HTP)");
  EXPECT_EQ(source_cell("Desk A", SourceColumn::Priority), "100 per-address");

  const std::string order_free = grid.tooltip_text(4).toStdString();
  EXPECT_THAT(order_free, ::testing::StartsWith("Channel 5\nLevel 100 = 39% = 0x64\n"
                                                "Source: 127.0.0.1 \"Desk A\" (sACN, priority 100)\n"
                                                "Winning priority 150 (per-address)\n"
                                                "Merge winner: highest priority\nLive sources:\n"));
  EXPECT_THAT(order_free, ::testing::HasSubstr("  127.0.0.1 \"Desk A\": 100 at per-address 150"));
  EXPECT_THAT(order_free, ::testing::HasSubstr("  127.0.0.1 \"Desk B\": 200 at priority 100"));
  EXPECT_THAT(order_free, ::testing::HasSubstr("  127.0.0.1 \"Desk C\": 0 at priority 100"));
  const std::string htp = grid.tooltip_text(24).toStdString();
  EXPECT_THAT(htp, ::testing::StartsWith("Channel 25\nLevel 250 = 98% = 0xFA\n"
                                         "Source: 127.0.0.1 \"Desk C\" (sACN, priority 100)\n"
                                         "Winning priority 100 (universe priority)\n"
                                         "Merge winner: highest level (HTP)\n"));
  EXPECT_THAT(htp, ::testing::HasSubstr("  127.0.0.1 \"Desk A\": 100 at per-address 50"));
  EXPECT_THAT(htp, ::testing::HasSubstr("  127.0.0.1 \"Desk B\": 200 at priority 100"));
}

}  // namespace
}  // namespace lumivane
