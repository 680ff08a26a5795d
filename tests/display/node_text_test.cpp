// SPDX-License-Identifier: Apache-2.0
#include "display/node_text.h"

#include <gtest/gtest.h>

#include "wire/artnet_poll_reply.h"

namespace lumivane {
namespace {

TEST(NodeText, PortAddressWithTheWindowsNet) {
  const std::pair<std::uint16_t, std::string> cases[] = {
      {0, "Port-Address 0 (Net 1 \u00B7 0 \u00B7 0)"},
      {1, "Port-Address 1 (Net 1 \u00B7 0 \u00B7 1)"},
      {257, "Port-Address 257 (Net 2 \u00B7 0 \u00B7 1)"},  // the packet's Net 1 is the window's Net 2
      {0x7FFF, "Port-Address 32767 (Net 128 \u00B7 15 \u00B7 15)"},
  };
  for (const auto& [address, text] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(port_address_text(address), text);
  }
}

TEST(NodeText, PortStatusSaysWhatTheNodeReports) {
  const std::pair<NodePort, std::string> cases[] = {
      {{1, 0, PortDirection::Output, 0, 1, PORT_GOOD_DATA}, "Data"},
      {{1, 0, PortDirection::Output, 0, 1, 0}, "No data"},
      {{1, 0, PortDirection::Output, 0, 1, PORT_GOOD_DATA | GOOD_OUTPUT_MERGING | GOOD_OUTPUT_SACN},
       "Data, merging, sACN"},
      {{1, 0, PortDirection::Output, 0, 1, GOOD_OUTPUT_SHORT}, "No data, DMX short"},
      {{1, 0, PortDirection::Input, 0, 1, GOOD_INPUT_DISABLED}, "No data, disabled"},
      {{1, 0, PortDirection::Input, 0, 1, PORT_GOOD_DATA | GOOD_INPUT_ERRORS}, "Data, errors"},
      // The same bit means "merging" on an output and "disabled" on an input.
      {{1, 0, PortDirection::Input, 0, 1, 0x08}, "No data, disabled"},
  };
  for (const auto& [port, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(port_status_text(port), text);
  }
}

TEST(NodeText, PortNumbersCountFourPerBindIndex) {
  EXPECT_EQ(port_number_text({1, 0, PortDirection::Output, 0, 0, 0}), "Port 1");
  EXPECT_EQ(port_number_text({4, 3, PortDirection::Output, 0, 0, 0}), "Port 16");
  EXPECT_EQ(port_protocol_text(0), "DMX512");
  EXPECT_EQ(port_protocol_text(6), "DALI");
  EXPECT_EQ(port_protocol_text(0x3F), "Protocol 63");
  EXPECT_EQ(firmware_text(0x012C), "1.44");
  EXPECT_EQ(mac_text({0x00, 0x50, 0xC2, 0x12, 0x34, 0xAB}), "00:50:C2:12:34:AB");
}

TEST(NodeText, APatchedPortSaysWhatStandsInTheWayOfLight) {
  const PatchedPort live{"10.0.0.20", "Rack", 2, true, false};
  PatchedPort idle = live;
  idle.outputs_data = false;
  PatchedPort gone = live;
  gone.gone = true;
  const std::tuple<PatchedPort, bool, std::string> cases[] = {
      {live, true, "10.0.0.20  Rack \u00B7 Port 2"},
      {live, false, "10.0.0.20  Rack \u00B7 Port 2 \u2014 no data on this universe"},
      {idle, true, "10.0.0.20  Rack \u00B7 Port 2 \u2014 the node outputs no data"},
      {gone, false, "10.0.0.20  Rack \u00B7 Port 2 \u2014 gone"},
  };
  for (const auto& [port, has_data, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(patched_port_text(port, has_data), text);
  }
}

}  // namespace
}  // namespace lumivane
