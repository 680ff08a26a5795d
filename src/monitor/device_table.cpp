// SPDX-License-Identifier: Apache-2.0
#include "monitor/device_table.h"

#include <algorithm>
#include <tuple>

#include "core/ip_address.h"
#include "wire/esta_manufacturers.h"

namespace lumivane {

namespace {

const DeviceInfo DMX_ONLY_SOURCE{"Unknown Controller", "???", true};
const DeviceInfo THIS_MACHINE{"This machine", "\u2014", true, true};
// Enough polls to find three that are decided behind a burst of button presses.
constexpr std::size_t POLLS_KEPT = 64;

std::uint64_t mac_number(const std::array<std::uint8_t, 6>& mac) {
  std::uint64_t number = 0;
  for (const std::uint8_t byte : mac) number = number << 8 | byte;
  return number;
}

std::string address_text(std::uint32_t ip) { return format_ipv4(from_host_order(ip)); }

bool port_order(const NodePort& a, const NodePort& b) {
  return std::tuple(a.bind_index, a.index, a.direction) < std::tuple(b.bind_index, b.index, b.direction);
}

// The ports one reply describes; a port that inputs and outputs is listed both ways.
std::vector<NodePort> ports_of_reply(const PollReplyInfo& reply) {
  std::vector<NodePort> ports;
  for (std::uint8_t i = 0; i < reply.port_count; ++i) {
    const PollReplyPort& port = reply.ports[i];
    const auto protocol = static_cast<std::uint8_t>(port.type & PORT_TYPE_PROTOCOL_MASK);
    if (port.type & PORT_TYPE_INPUT) {
      ports.push_back({reply.bind_index, i, PortDirection::Input, protocol,
                       port_address(reply.net_switch, reply.sub_switch, port.sw_in), port.good_input});
    }
    if (port.type & PORT_TYPE_OUTPUT) {
      ports.push_back({reply.bind_index, i, PortDirection::Output, protocol,
                       port_address(reply.net_switch, reply.sub_switch, port.sw_out), port.good_output_a});
    }
  }
  return ports;
}

// The node's names and identity come from the reply nearest its root device.
void take_identity(NodeDetails& node, const PollReplyInfo& reply) {
  node.identity_from = reply.bind_index;
  node.short_name = reply.short_name;
  node.long_name = reply.long_name;
  node.oem = reply.oem;
  node.esta = reply.esta;
  node.firmware = reply.firmware;
  node.status1 = reply.status1;
  node.status2 = reply.status2;
  node.mac = reply.mac;
  node.bind_ip = reply.bind_ip;
}

}  // namespace

DeviceTable::DeviceTable(std::size_t max_devices, std::size_t max_ports)
    : max_devices_(max_devices), max_ports_(max_ports) {}

std::size_t DeviceTable::add_row_locked(std::uint32_t ip, DeviceInfo info) {
  row_of_address_.try_emplace(ip, rows_.size());
  rows_.push_back({address_text(ip), std::move(info)});
  change_pending_.push_back(false);
  redraw_needed_ = true;
  return rows_.size() - 1;
}

DeviceNews DeviceTable::refusal_locked() {
  return std::exchange(refusal_said_, true) ? DeviceNews::None : DeviceNews::TableFull;
}

void DeviceTable::mark_changed_locked(std::size_t row) {
  // Rows the reader has not taken yet go out whole with the next take.
  if (row >= taken_rows_ || change_pending_[row]) return;
  change_pending_[row] = true;
  changed_.push_back(row);
}

bool DeviceTable::is_own_locked(std::uint32_t ip) const { return std::ranges::binary_search(own_, ip); }

DeviceNews DeviceTable::note_sender(std::uint32_t ip) {
  const std::lock_guard lock(table_lock_);
  if (const auto known = row_of_address_.find(ip); known != row_of_address_.end()) {
    DeviceInfo& info = rows_[known->second].info;
    if (!info.is_sender) {
      info.is_sender = true;  // the name stays, and no redraw is asked for this
      mark_changed_locked(known->second);
    }
    return DeviceNews::None;
  }
  if (rows_.size() >= max_devices_) return refusal_locked();
  add_row_locked(ip, is_own_locked(ip) ? THIS_MACHINE : DMX_ONLY_SOURCE);
  return DeviceNews::None;  // a DMX-only source is listed, not announced
}

std::optional<std::size_t> DeviceTable::row_for_reply_locked(std::uint32_t source_ip, const NodeKey& key,
                                                              bool& added) {
  added = false;
  if (const auto node = row_of_node_.find(key); node != row_of_node_.end()) return node->second;
  std::size_t row = 0;
  const auto by_address = row_of_address_.find(source_ip);
  if (by_address != row_of_address_.end() && !rows_[by_address->second].info.node) {
    row = by_address->second;  // a source known from its data answers a poll
  } else {
    if (rows_.size() >= max_devices_) return std::nullopt;
    row = add_row_locked(source_ip, {});
    added = true;
  }
  row_of_node_.emplace(key, row);
  return row;
}

DeviceNews DeviceTable::note_reply(std::uint32_t source_ip, const PollReplyInfo& reply, double at) {
  const std::lock_guard lock(table_lock_);
  // The node is its root device's; its row shows the address its first reply came from,
  // which for nearly every node is the root's own.
  const NodeKey key = reply.bind_ip != 0 ? NodeKey{reply.bind_ip, 0} : NodeKey{source_ip, mac_number(reply.mac)};
  bool added = false;
  const auto row = row_for_reply_locked(source_ip, key, added);
  if (!row) return refusal_locked();

  DeviceInfo& info = rows_[*row].info;
  auto node = info.node ? std::make_shared<NodeDetails>(*info.node) : std::make_shared<NodeDetails>();
  DeviceNews news = added ? DeviceNews::NewDevice : DeviceNews::None;

  // The reply's BindIndex replaces the ports it described before.
  const std::size_t before = node->ports.size();
  std::erase_if(node->ports, [&](const NodePort& port) { return port.bind_index == reply.bind_index; });
  ports_ -= before - node->ports.size();
  std::vector<NodePort> page = ports_of_reply(reply);
  if (ports_ + page.size() > max_ports_) {
    page.clear();
    if (news == DeviceNews::None && !std::exchange(ports_refusal_said_, true)) news = DeviceNews::PortsFull;
  }
  ports_ += page.size();
  node->ports.insert(node->ports.end(), page.begin(), page.end());
  std::ranges::sort(node->ports, port_order);

  if (node->identity_from == 0 || reply.bind_index <= node->identity_from) take_identity(*node, reply);
  node->node_report = reply.node_report;  // the latest, whichever device sent it

  info.name = node->long_name.empty() ? node->short_name : node->long_name;
  info.mfg = manufacturer_text(node->esta, node->oem);
  info.node = std::move(node);
  info.gone = false;
  info.last_reply = at;
  mark_changed_locked(*row);
  redraw_needed_ = true;
  return news;
}

void DeviceTable::note_poll(double at) {
  const std::lock_guard lock(table_lock_);
  // Each of the latest MISSED_POLLS_GONE decided polls went unanswered by a node whose last
  // reply came before the earliest of them.
  std::optional<double> threshold;
  int decided = 0;
  for (auto poll = polls_.rbegin(); poll != polls_.rend(); ++poll) {
    if (at - *poll < REPLY_WINDOW_SECONDS) continue;
    if (++decided == MISSED_POLLS_GONE) {
      threshold = *poll;
      break;
    }
  }
  polls_.push_back(at);
  if (polls_.size() > POLLS_KEPT) polls_.pop_front();
  if (!threshold) return;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    DeviceInfo& info = rows_[row].info;
    if (!info.node) continue;  // a source known only from its data is never polled away
    const bool gone = info.last_reply < *threshold;
    if (gone == info.gone) continue;
    info.gone = gone;
    mark_changed_locked(row);
    redraw_needed_ = true;
  }
}

void DeviceTable::set_own_addresses(std::vector<std::uint32_t> addresses) {
  const std::lock_guard lock(table_lock_);
  std::ranges::sort(addresses);
  own_ = std::move(addresses);
  for (const std::uint32_t ip : own_) {
    const auto known = row_of_address_.find(ip);
    if (known == row_of_address_.end()) continue;
    DeviceInfo& info = rows_[known->second].info;
    if (info.node || info.this_machine) continue;
    info = THIS_MACHINE;
    mark_changed_locked(known->second);
    redraw_needed_ = true;
  }
}

bool DeviceTable::take_redraw_request() {
  const std::lock_guard lock(table_lock_);
  return std::exchange(redraw_needed_, false);
}

DeviceChanges DeviceTable::take_changes() {
  const std::lock_guard lock(table_lock_);
  DeviceChanges changes;
  changes.first_added = taken_rows_;
  changes.added.assign(rows_.begin() + static_cast<std::ptrdiff_t>(taken_rows_), rows_.end());
  taken_rows_ = rows_.size();
  changes.updated.reserve(changed_.size());
  for (const std::size_t row : changed_) {
    changes.updated.emplace_back(row, rows_[row]);
    change_pending_[row] = false;
  }
  changed_.clear();
  return changes;
}

std::vector<DeviceRow> DeviceTable::rows() const {
  const std::lock_guard lock(table_lock_);
  return rows_;
}

std::size_t DeviceTable::size() const {
  const std::lock_guard lock(table_lock_);
  return rows_.size();
}

std::size_t DeviceTable::nodes_answering() const {
  const std::lock_guard lock(table_lock_);
  std::size_t nodes = 0;
  for (const DeviceRow& row : rows_) nodes += row.info.node != nullptr && !row.info.gone ? 1 : 0;
  return nodes;
}

std::vector<PatchedPort> DeviceTable::ports_patched_to(UniverseId universe) const {
  std::vector<PatchedPort> patched;
  const std::lock_guard lock(table_lock_);
  for (const DeviceRow& row : rows_) {
    if (!row.info.node) continue;
    for (const NodePort& port : row.info.node->ports) {
      if (port.direction != PortDirection::Output || port.port_address != universe) continue;
      patched.push_back({row.ip, row.info.name, port.number(), (port.good & PORT_GOOD_DATA) != 0, row.info.gone});
    }
  }
  return patched;
}

}  // namespace lumivane
