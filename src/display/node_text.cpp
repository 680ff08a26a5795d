// SPDX-License-Identifier: Apache-2.0
#include "display/node_text.h"

#include <array>
#include <cstdio>

#include "wire/artnet_poll_reply.h"

namespace lumivane {

std::string port_protocol_text(std::uint8_t protocol) {
  // Art-Net 4, PortTypes bits 5-0.
  static constexpr std::array<const char*, 7> NAMES = {"DMX512", "MIDI", "Avab", "Colortran CMX",
                                                       "ADB 62.5", "Art-Net", "DALI"};
  if (protocol < NAMES.size()) return NAMES[protocol];
  return "Protocol " + std::to_string(protocol);
}

std::string port_direction_text(PortDirection direction) {
  return direction == PortDirection::Output ? "Output" : "Input";
}

std::string port_status_text(const NodePort& port) {
  std::string text = (port.good & PORT_GOOD_DATA) ? "Data" : "No data";
  const auto add = [&](std::uint8_t bit, const char* what) {
    if (port.good & bit) text += std::string(", ") + what;
  };
  if (port.direction == PortDirection::Output) {
    add(GOOD_OUTPUT_MERGING, "merging");
    add(GOOD_OUTPUT_SHORT, "DMX short");
    add(GOOD_OUTPUT_SACN, "sACN");
  } else {
    add(GOOD_INPUT_DISABLED, "disabled");
    add(GOOD_INPUT_ERRORS, "errors");
  }
  return text;
}

std::string port_number_text(const NodePort& port) { return "Port " + std::to_string(port.number()); }

std::string firmware_text(std::uint16_t firmware) {
  return std::to_string(firmware >> 8) + "." + std::to_string(firmware & 0xFF);
}

std::string mac_text(const std::array<std::uint8_t, 6>& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string patched_port_text(const PatchedPort& port, bool universe_has_data) {
  std::string text = port.ip + "  " + port.node_name + " \u00B7 Port " + std::to_string(port.port_number);
  if (port.gone) return text + " \u2014 gone";
  if (!universe_has_data) return text + " \u2014 no data on this universe";
  if (!port.outputs_data) return text + " \u2014 the node outputs no data";
  return text;
}

}  // namespace lumivane
