// SPDX-License-Identifier: Apache-2.0
#include "monitor/device_table.h"

#include <gtest/gtest.h>

#include "support/received_packets.h"

namespace lumivane {
namespace {

using testing::ip_number;

const DeviceInfo DMX_ONLY{"Unknown Controller", "???", true};

std::vector<std::string> ips_of(const std::vector<DeviceRow>& rows) {
  std::vector<std::string> ips;
  for (const auto& row : rows) ips.push_back(row.ip);
  return ips;
}

// A reply naming its node, with its ESTA code left 0 so the OEM code names the maker.
PollReplyInfo named(const std::string& long_name, const std::string& oem = "0x0001") {
  PollReplyInfo reply;
  reply.short_name = "short";
  reply.long_name = long_name;
  reply.oem = oem;
  return reply;
}

// One BindIndex page of a node: `outputs` output ports on Sub-Net `sub`, universes 0 up.
PollReplyInfo page(std::uint32_t bind_ip, std::uint8_t bind_index, std::uint8_t sub, std::uint8_t outputs,
                   const std::string& long_name = "Rack") {
  PollReplyInfo reply = named(long_name);
  reply.bind_ip = bind_ip;
  reply.bind_index = bind_index;
  reply.sub_switch = sub;
  reply.port_count = outputs;
  for (std::uint8_t i = 0; i < outputs; ++i) reply.ports[i] = {PORT_TYPE_OUTPUT, 0, PORT_GOOD_DATA, 0, 0, i};
  return reply;
}

std::vector<std::uint16_t> output_addresses(const DeviceInfo& info) {
  std::vector<std::uint16_t> addresses;
  if (!info.node) return addresses;
  for (const NodePort& port : info.node->ports) {
    if (port.direction == PortDirection::Output) addresses.push_back(port.port_address);
  }
  return addresses;
}

TEST(DeviceTable, RefusesAddressesBeyondItsSizeAndSaysSoOnce) {
  DeviceTable table(3);
  EXPECT_EQ(table.note_reply(ip_number("2.0.0.1"), named("One"), 0), DeviceNews::NewDevice);
  EXPECT_EQ(table.note_sender(ip_number("2.0.0.2")), DeviceNews::None) << "a DMX-only source is listed, not announced";
  EXPECT_EQ(table.note_reply(ip_number("2.0.0.3"), named("Three"), 0), DeviceNews::NewDevice);
  ASSERT_TRUE(table.take_redraw_request());

  EXPECT_EQ(table.note_reply(ip_number("2.0.0.4"), named("Four"), 0), DeviceNews::TableFull)
      << "the first refusal is said";
  EXPECT_EQ(table.note_sender(ip_number("2.0.0.5")), DeviceNews::None) << "... and only the first";
  EXPECT_EQ(table.note_reply(ip_number("2.0.0.6"), named("Six"), 0), DeviceNews::None);
  EXPECT_FALSE(table.take_redraw_request()) << "refused addresses change nothing to draw";
  EXPECT_EQ(ips_of(table.rows()), (std::vector<std::string>{"2.0.0.1", "2.0.0.2", "2.0.0.3"}));

  // Known devices still update when the table is full.
  EXPECT_EQ(table.note_reply(ip_number("2.0.0.2"), named("Two", "0x0002"), 0), DeviceNews::None);
  EXPECT_TRUE(table.take_redraw_request());
  EXPECT_EQ(table.note_sender(ip_number("2.0.0.1")), DeviceNews::None);
  EXPECT_FALSE(table.take_redraw_request()) << "becoming a sender asks for no redraw";
  const auto rows = table.rows();
  EXPECT_EQ(rows[0].info.name, "One");
  EXPECT_TRUE(rows[0].info.is_sender);
  EXPECT_EQ(rows[1].info.name, "Two");
  EXPECT_EQ(rows[1].info.mfg, "OEM 0x0002");
  EXPECT_TRUE(rows[1].info.is_sender) << "a reply keeps the sender mark";
}

TEST(DeviceTable, ChangesHandOutNewRowsOnceAndChangedRowsOnceEach) {
  DeviceTable table;
  table.note_sender(ip_number("10.0.0.1"));
  table.note_reply(ip_number("10.0.0.2"), named("Node B", "0x0431"), 0);
  table.note_reply(ip_number("10.0.0.1"), named("Node A", "0x00A5"), 0);  // not yet taken: goes out as added, whole

  DeviceChanges first = table.take_changes();
  EXPECT_EQ(first.first_added, 0u);
  ASSERT_EQ(first.added.size(), 2u);
  EXPECT_EQ(first.added[0].ip, "10.0.0.1");
  EXPECT_EQ(first.added[0].info.name, "Node A");
  EXPECT_TRUE(first.added[0].info.is_sender);
  EXPECT_EQ(first.added[1].info.name, "Node B");
  EXPECT_EQ(first.added[1].info.mfg, "OEM 0x0431");
  EXPECT_TRUE(first.updated.empty());

  table.note_reply(ip_number("10.0.0.2"), named("Node B2", "0x0431"), 0);
  table.note_sender(ip_number("10.0.0.2"));
  table.note_sender(ip_number("10.0.0.3"));
  table.note_sender(ip_number("10.0.0.1"));  // already a sender: nothing changed

  DeviceChanges second = table.take_changes();
  EXPECT_EQ(second.first_added, 2u);
  ASSERT_EQ(second.added.size(), 1u);
  EXPECT_EQ(second.added[0], (DeviceRow{"10.0.0.3", DMX_ONLY}));
  ASSERT_EQ(second.updated.size(), 1u) << "two changes to one row give one update";
  EXPECT_EQ(second.updated[0].first, 1u);
  EXPECT_EQ(second.updated[0].second.info.name, "Node B2");
  EXPECT_TRUE(second.updated[0].second.info.is_sender);

  const DeviceChanges third = table.take_changes();
  EXPECT_EQ(third.first_added, 3u);
  EXPECT_TRUE(third.added.empty());
  EXPECT_TRUE(third.updated.empty());
}

// Which replies are one node: BindIp where it is given, else the address and the MAC.
TEST(DeviceTable, RepliesOfOneNodeMergeAcrossBindIndex) {
  const std::uint32_t rack = ip_number("10.0.0.20");
  struct Reply {
    std::uint32_t source;
    PollReplyInfo info;
  };
  PollReplyInfo mac_a = page(0, 1, 0, 1, "Left");
  mac_a.mac = {0, 1, 2, 3, 4, 5};
  PollReplyInfo mac_b = page(0, 1, 1, 1, "Right");
  mac_b.mac = {0, 1, 2, 3, 4, 6};
  PollReplyInfo mac_a_again = page(0, 1, 2, 1, "Left");  // re-patched: replaces its page
  mac_a_again.mac = mac_a.mac;
  struct Case {
    std::string what;
    std::vector<Reply> replies;
    std::vector<std::string> ips;
    std::vector<std::vector<std::uint16_t>> outputs;  // per row
  };
  const std::vector<Case> cases = {
      {"a 16-port node as four BindIndex replies, out of order",
       {{rack, page(rack, 3, 2, 4)}, {rack, page(rack, 1, 0, 4)}, {rack, page(rack, 4, 3, 4)}, {rack, page(rack, 2, 1, 4)}},
       {"10.0.0.20"},
       {{0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51}}},
      {"a page heard again replaces its ports",
       {{rack, page(rack, 1, 0, 4)}, {rack, page(rack, 2, 1, 4)}, {rack, page(rack, 2, 5, 2)}},
       {"10.0.0.20"},
       {{0, 1, 2, 3, 80, 81}}},
      {"a bound device replying from its own address joins its root",
       {{rack, page(rack, 1, 0, 1)}, {ip_number("10.0.0.21"), page(rack, 2, 1, 1)}},
       {"10.0.0.20"},
       {{0, 16}}},
      {"without BindIp: one address, two MACs are two nodes",
       {{rack, mac_a}, {rack, mac_b}, {rack, mac_a_again}},
       {"10.0.0.20", "10.0.0.20"},
       {{32}, {16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceTable table;
    for (const Reply& reply : c.replies) table.note_reply(reply.source, reply.info, 1.0);
    const auto rows = table.rows();
    EXPECT_EQ(ips_of(rows), c.ips);
    std::vector<std::vector<std::uint16_t>> outputs;
    for (const auto& row : rows) outputs.push_back(output_addresses(row.info));
    EXPECT_EQ(outputs, c.outputs);
  }
}

TEST(DeviceTable, ANodeShowsItsRootDevicesNamesAndItsLatestReport) {
  const std::uint32_t rack = ip_number("10.0.0.20");
  DeviceTable table;
  PollReplyInfo second = page(rack, 2, 1, 4, "Rack bound 2");
  second.node_report = "#0001 [0007] second";
  second.esta = 0x2B0A;
  PollReplyInfo root = page(rack, 1, 0, 4, "Rack");
  root.esta = 0x414C;
  root.node_report = "#0001 [0008] root";
  table.note_reply(rack, second, 1.0);
  EXPECT_EQ(table.rows()[0].info.name, "Rack bound 2") << "until the root answers";
  EXPECT_EQ(table.rows()[0].info.mfg, "ESTA 0x2B0A");
  table.note_reply(rack, root, 1.1);
  table.note_reply(rack, second, 1.2);
  const DeviceInfo info = table.rows()[0].info;
  EXPECT_EQ(info.name, "Rack");
  EXPECT_EQ(info.mfg, "Artistic Licence Engineering Ltd.");
  EXPECT_EQ(info.node->node_report, "#0001 [0007] second");
  EXPECT_EQ(info.last_reply, 1.2);
}

TEST(DeviceTable, APortThatInputsAndOutputsIsListedBothWays) {
  PollReplyInfo reply = named("Gateway");
  reply.net_switch = 1;
  reply.port_count = 2;
  reply.ports[0] = {PORT_TYPE_INPUT | PORT_TYPE_OUTPUT, PORT_GOOD_DATA, 0, 0, 3, 4};
  reply.ports[1] = {0, 0, 0, 0, 5, 5};  // neither way: not a port to list
  DeviceTable table;
  table.note_reply(ip_number("2.0.0.9"), reply, 0);
  const auto& ports = table.rows()[0].info.node->ports;
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0], (NodePort{1, 0, PortDirection::Input, 0, 0x103, PORT_GOOD_DATA}));
  EXPECT_EQ(ports[1], (NodePort{1, 0, PortDirection::Output, 0, 0x104, 0}));
}

TEST(DeviceTable, DataThenReplyMakesTheSenderANodeAndOwnAddressesAreThisMachine) {
  DeviceTable table;
  table.note_sender(ip_number("2.0.0.7"));
  table.note_sender(ip_number("2.0.0.1"));
  table.set_own_addresses({ip_number("2.0.0.1"), ip_number("127.0.0.1")});
  table.note_sender(ip_number("127.0.0.1"));
  table.note_reply(ip_number("2.0.0.7"), page(0, 1, 0, 1, "Console"), 0);
  const auto rows = table.rows();
  ASSERT_EQ(rows.size(), 3u) << "the reply took the sender's row";
  EXPECT_EQ(rows[0].info.name, "Console");
  EXPECT_TRUE(rows[0].info.is_sender);
  for (std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(rows[i].ip);
    EXPECT_TRUE(rows[i].info.this_machine);
    EXPECT_EQ(rows[i].info.name, "This machine");
    EXPECT_FALSE(rows[i].info.node);
  }
}

TEST(DeviceTable, PortsBeyondTheBoundAreNotListedAndSaidOnce) {
  DeviceTable table(8, 6);
  const std::uint32_t rack = ip_number("10.0.0.20");
  EXPECT_EQ(table.note_reply(rack, page(rack, 1, 0, 4), 0), DeviceNews::NewDevice);
  EXPECT_EQ(table.note_reply(rack, page(rack, 2, 1, 4), 0), DeviceNews::PortsFull);
  EXPECT_EQ(table.note_reply(rack, page(rack, 3, 2, 4), 0), DeviceNews::None) << "said once";
  EXPECT_EQ(output_addresses(table.rows()[0].info), (std::vector<std::uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(table.note_reply(rack, page(rack, 1, 0, 2), 0), DeviceNews::None);
  EXPECT_EQ(table.note_reply(rack, page(rack, 2, 1, 4), 0), DeviceNews::None);
  EXPECT_EQ(output_addresses(table.rows()[0].info), (std::vector<std::uint16_t>{0, 1, 16, 17, 18, 19}))
      << "a smaller page makes room again";
}

// Polls on an injected clock: a node that answers nothing for three polls is gone, and
// answering brings it back. A poll counts only once it is REPLY_WINDOW_SECONDS old.
TEST(DeviceTable, NodesThatMissThreePollsAreGoneUntilTheyAnswer) {
  struct Step {
    double at;
    enum { Poll, ReplyA, ReplyB } what;
    bool a_gone_after;
  };
  const std::uint32_t a = ip_number("2.0.0.10");
  const std::uint32_t b = ip_number("2.0.0.11");
  const std::vector<Step> steps = {
      {0.0, Step::ReplyA, false},  {0.0, Step::ReplyB, false},
      {0.5, Step::Poll, false},    {0.6, Step::ReplyB, false},    // A misses the poll at 0.5
      {3.5, Step::Poll, false},    {3.6, Step::ReplyB, false},    // ... at 3.5
      {4.5, Step::Poll, false},                                   // the button, a second later
      {6.5, Step::Poll, false},    {6.6, Step::ReplyB, false},    // 0.5 and 3.5 decided, 4.5 not yet
      {9.5, Step::Poll, true},     {9.6, Step::ReplyB, true},     // three decided and missed
      {10.0, Step::ReplyA, false},                                // back
      {12.5, Step::Poll, false},
  };
  DeviceTable table;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    switch (step.what) {
      case Step::Poll:
        table.note_poll(step.at);
        break;
      case Step::ReplyA:
        table.note_reply(a, named("A"), step.at);
        break;
      case Step::ReplyB:
        table.note_reply(b, named("B"), step.at);
        break;
    }
    const auto rows = table.rows();
    EXPECT_EQ(rows[0].info.gone, step.a_gone_after);
    if (rows.size() > 1) {
      EXPECT_FALSE(rows[1].info.gone);
    }
  }
  EXPECT_EQ(table.rows()[0].info.last_reply, 10.0);
}

TEST(DeviceTable, GoingAndComingBackAreChangesToRedraw) {
  DeviceTable table;
  table.note_reply(ip_number("2.0.0.10"), named("A"), 0);
  table.note_sender(ip_number("2.0.0.12"));  // known from data only: never polled away
  table.take_changes();
  for (const double at : {0.5, 3.5, 6.5}) table.note_poll(at);
  EXPECT_TRUE(table.take_changes().updated.empty()) << "two missed polls change nothing";
  table.take_redraw_request();  // the request the rows made when they were added
  table.note_poll(9.5);
  EXPECT_TRUE(table.take_redraw_request());
  const DeviceChanges gone = table.take_changes();
  ASSERT_EQ(gone.updated.size(), 1u);
  EXPECT_EQ(gone.updated[0].first, 0u);
  EXPECT_TRUE(gone.updated[0].second.info.gone);
  EXPECT_FALSE(table.rows()[1].info.gone);
  table.note_poll(12.5);
  EXPECT_TRUE(table.take_changes().updated.empty()) << "still gone: nothing new";
}

TEST(DeviceTable, OutputPortsPatchedToAUniverse) {
  DeviceTable table;
  const std::uint32_t rack = ip_number("10.0.0.20");
  table.note_reply(rack, page(rack, 1, 0, 4, "Rack"), 0);
  table.note_reply(rack, page(rack, 2, 0, 2, "Rack"), 0);  // universes 0 and 1 again, ports 5 and 6
  PollReplyInfo input_only = named("Input");
  input_only.port_count = 1;
  input_only.ports[0] = {PORT_TYPE_INPUT, PORT_GOOD_DATA, 0, 0, 1, 1};
  table.note_reply(ip_number("10.0.0.30"), input_only, 0);
  EXPECT_EQ(table.ports_patched_to(1), (std::vector<PatchedPort>{{"10.0.0.20", "Rack", 2, true, false},
                                                                 {"10.0.0.20", "Rack", 6, true, false}}));
  EXPECT_TRUE(table.ports_patched_to(7).empty());
}

}  // namespace
}  // namespace lumivane
