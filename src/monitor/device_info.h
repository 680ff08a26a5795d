// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumivane {

enum class PortDirection : std::uint8_t { Input, Output };

// One port of an Art-Net node: a DMX line it outputs Art-Net data to, or inputs onto the
// network from. A port that does both is two ports here, one each way.
struct NodePort {
  std::uint8_t bind_index = 1;  // the reply that describes it (1: the root device)
  std::uint8_t index = 0;       // 0-3 within that reply
  PortDirection direction = PortDirection::Output;
  std::uint8_t protocol = 0;       // PortTypes bits 5-0 (0 DMX512)
  std::uint16_t port_address = 0;  // 15 bits
  std::uint8_t good = 0;           // GoodInput or GoodOutputA, as the node reports it
  // The port's number on the node, from 1, counting four per BindIndex.
  int number() const { return (bind_index - 1) * 4 + index + 1; }
  friend bool operator==(const NodePort&, const NodePort&) = default;
};

// What an Art-Net node told about itself in its ArtPollReplies, merged over its BindIndex
// values. Shared read-only between the device table and the views that took a copy.
struct NodeDetails {
  std::string short_name;
  std::string long_name;
  std::string node_report;
  std::string oem;  // "0x" and four digits
  std::uint16_t esta = 0;
  std::uint16_t firmware = 0;
  std::uint8_t status1 = 0;
  std::uint8_t status2 = 0;
  std::array<std::uint8_t, 6> mac{};
  std::uint32_t bind_ip = 0;  // host order; 0 when the node gives none
  std::uint8_t identity_from = 0;  // the BindIndex whose reply gave the fields above
  std::vector<NodePort> ports;  // by BindIndex, port and direction (inputs first)
  friend bool operator==(const NodeDetails&, const NodeDetails&) = default;
};

// What the monitor knows of one device: an address that sent DMX data, or an Art-Net node
// that answered a poll.
struct DeviceInfo {
  std::string name;        // "Unknown Controller" for a DMX-only source, else the node's long name
  std::string mfg;         // "???" for a DMX-only source, else the manufacturer (ESTA name or code)
  bool is_sender = false;  // the address has sent DMX data at least once
  bool this_machine = false;  // one of this machine's own addresses, heard sending
  bool gone = false;          // a node that left three polls in a row unanswered
  double last_reply = 0;      // a node's latest reply, on the monitor's clock
  std::shared_ptr<const NodeDetails> node = nullptr;  // empty for a source known only from its data
  friend bool operator==(const DeviceInfo& a, const DeviceInfo& b) {
    return a.name == b.name && a.mfg == b.mfg && a.is_sender == b.is_sender && a.this_machine == b.this_machine &&
           a.gone == b.gone && a.last_reply == b.last_reply &&
           (a.node == b.node || (a.node && b.node && *a.node == *b.node));
  }
};

struct DeviceRow {
  std::string ip;
  DeviceInfo info;
  friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};

}  // namespace lumivane
