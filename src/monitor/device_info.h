// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lumivane {

// What the monitor knows of one source address.
struct DeviceInfo {
  std::string name;        // "Unknown Controller" for a DMX-only source, else the last reply's long name
  std::string mfg;         // "???" for a DMX-only source, else the last reply's OEM text
  bool is_sender = false;  // the address has sent DMX data at least once
  friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

struct DeviceRow {
  std::string ip;
  DeviceInfo info;
  friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};

}  // namespace lumivane
