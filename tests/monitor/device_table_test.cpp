// SPDX-License-Identifier: Apache-2.0
#include "monitor/device_table.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

const DeviceInfo DMX_ONLY{"Unknown Controller", "???", true};

std::vector<std::string> ips_of(const std::vector<DeviceRow>& rows) {
  std::vector<std::string> ips;
  for (const auto& row : rows) ips.push_back(row.ip);
  return ips;
}

TEST(DeviceTable, RefusesAddressesBeyondItsSizeAndSaysSoOnce) {
  DeviceTable table(3);
  EXPECT_EQ(table.note_reply("2.0.0.1", "One", "0x0001"), DeviceNews::NewDevice);
  EXPECT_EQ(table.note_sender("2.0.0.2"), DeviceNews::None) << "a DMX-only source is listed, not announced";
  EXPECT_EQ(table.note_reply("2.0.0.3", "Three", "0x0003"), DeviceNews::NewDevice);
  ASSERT_TRUE(table.take_redraw_request());

  EXPECT_EQ(table.note_reply("2.0.0.4", "Four", "0x0004"), DeviceNews::TableFull)
      << "the first refusal is said";
  EXPECT_EQ(table.note_sender("2.0.0.5"), DeviceNews::None) << "... and only the first";
  EXPECT_EQ(table.note_reply("2.0.0.6", "Six", "0x0006"), DeviceNews::None);
  EXPECT_FALSE(table.take_redraw_request()) << "refused addresses change nothing to draw";
  EXPECT_EQ(ips_of(table.rows()), (std::vector<std::string>{"2.0.0.1", "2.0.0.2", "2.0.0.3"}));

  // Known devices still update when the table is full.
  EXPECT_EQ(table.note_reply("2.0.0.2", "Two", "0x0002"), DeviceNews::None);
  EXPECT_TRUE(table.take_redraw_request());
  EXPECT_EQ(table.note_sender("2.0.0.1"), DeviceNews::None);
  EXPECT_FALSE(table.take_redraw_request()) << "becoming a sender asks for no redraw";
  const auto rows = table.rows();
  EXPECT_EQ(rows[0].info, (DeviceInfo{"One", "0x0001", true}));
  EXPECT_EQ(rows[1].info, (DeviceInfo{"Two", "0x0002", true})) << "a reply keeps the sender mark";
}

TEST(DeviceTable, ChangesHandOutNewRowsOnceAndChangedRowsOnceEach) {
  DeviceTable table;
  table.note_sender("10.0.0.1");
  table.note_reply("10.0.0.2", "Node B", "0x0431");
  table.note_reply("10.0.0.1", "Node A", "0x00A5");  // not yet taken: goes out as added, whole

  DeviceChanges first = table.take_changes();
  EXPECT_EQ(first.first_added, 0u);
  ASSERT_EQ(first.added.size(), 2u);
  EXPECT_EQ(first.added[0], (DeviceRow{"10.0.0.1", {"Node A", "0x00A5", true}}));
  EXPECT_EQ(first.added[1], (DeviceRow{"10.0.0.2", {"Node B", "0x0431", false}}));
  EXPECT_TRUE(first.updated.empty());

  table.note_reply("10.0.0.2", "Node B2", "0x0431");
  table.note_sender("10.0.0.2");
  table.note_sender("10.0.0.3");
  table.note_sender("10.0.0.1");  // already a sender: nothing changed

  DeviceChanges second = table.take_changes();
  EXPECT_EQ(second.first_added, 2u);
  ASSERT_EQ(second.added.size(), 1u);
  EXPECT_EQ(second.added[0], (DeviceRow{"10.0.0.3", DMX_ONLY}));
  ASSERT_EQ(second.updated.size(), 1u) << "two changes to one row give one update";
  EXPECT_EQ(second.updated[0].first, 1u);
  EXPECT_EQ(second.updated[0].second, (DeviceRow{"10.0.0.2", {"Node B2", "0x0431", true}}));

  const DeviceChanges third = table.take_changes();
  EXPECT_EQ(third.first_added, 3u);
  EXPECT_TRUE(third.added.empty());
  EXPECT_TRUE(third.updated.empty());
}

}  // namespace
}  // namespace lumivane
