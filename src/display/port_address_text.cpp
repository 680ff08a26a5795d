// SPDX-License-Identifier: Apache-2.0
#include "display/port_address_text.h"

namespace lumivane {

std::string window_address_text(std::uint16_t port_address) {
  const int net = port_address >> 8;
  const int sub = (port_address >> 4) & 0xF;
  const int uni = port_address & 0xF;
  return "Net " + std::to_string(net + 1) + " \u00B7 " + std::to_string(sub) + " \u00B7 " + std::to_string(uni);
}

std::string port_address_text(std::uint16_t port_address) {
  return "Port-Address " + std::to_string(port_address) + " (" + window_address_text(port_address) + ")";
}

}  // namespace lumivane
