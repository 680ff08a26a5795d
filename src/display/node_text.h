// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/port_address_text.h"
#include "monitor/device_info.h"
#include "monitor/device_table.h"

namespace lumivane {

// What the Device List writes for a node's ports and details, without the window, so that
// every text can be checked byte for byte. Texts that came from the network are returned
// as they came: the window passes them through the one visible-text conversion.

// "DMX512", "MIDI", "Avab", "Colortran CMX", "ADB 62.5", "Art-Net", "DALI", else "Protocol 9".
std::string port_protocol_text(std::uint8_t protocol);
// "Output" / "Input".
std::string port_direction_text(PortDirection direction);
// What the node says of the port: "Data" or "No data", and what else it reports
// ("merging", "DMX short", "sACN", "disabled", "errors").
std::string port_status_text(const NodePort& port);
// "Port 5"
std::string port_number_text(const NodePort& port);
// Firmware version as the node gives it: "1.44" from VersInfoH 1 and VersInfoL 44.
std::string firmware_text(std::uint16_t firmware);
// "00:50:C2:12:34:56"
std::string mac_text(const std::array<std::uint8_t, 6>& mac);

// One line of the universe viewer's node list: the node, its port, and what stands in the
// way of light: "10.0.0.20  Rack · Port 2 — no data on this universe" when no source
// sends the universe (the node is patched where the console does not send), "— the node
// outputs no data", or "— gone".
std::string patched_port_text(const PatchedPort& port, bool universe_has_data);

}  // namespace lumivane
