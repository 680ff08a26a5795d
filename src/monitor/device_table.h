// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/device_info.h"
#include "wire/artnet_poll_reply.h"

namespace lumivane {

// What recording a packet meant for the device table, for the caller to announce.
enum class DeviceNews {
  None,
  NewDevice,  // a poll reply from an address not seen before
  TableFull,  // the first address refused because the table is full; said once
  PortsFull,  // the first reply whose ports found no room; said once
};

// What changed since the view last took the changes: rows appended at the end (the
// table only grows) and rows already shown whose content changed since.
struct DeviceChanges {
  std::size_t first_added = 0;  // the row number of added[0]
  std::vector<DeviceRow> added;
  std::vector<std::pair<std::size_t, DeviceRow>> updated;  // row number, its new content
};

// An output port of a node patched to a universe, for the universe viewer.
struct PatchedPort {
  std::string ip;
  std::string node_name;
  int port_number = 0;
  bool outputs_data = false;  // the node says it outputs data on the port
  bool gone = false;
  friend bool operator==(const PatchedPort&, const PatchedPort&) = default;
};

// Every device seen, in the order it first appeared: an address that sent DMX data, or
// an Art-Net node that answered a poll. A node is one row whatever number of replies it
// sends: replies with the same BindIp (or, where BindIp is 0, from the same address with
// the same MAC) are one node, and each BindIndex adds its ports. Rows are never removed
// while the program runs; a node that leaves three polls unanswered is marked gone and
// comes back with its next reply.
//
// A flood of distinct addresses must not grow memory without end, so the table keeps at
// most MAX_DEVICES rows and MAX_PORTS ports; known rows still update. It has a lock of
// its own, so the window reads it without holding up the frames.
class DeviceTable {
 public:
  static constexpr std::size_t MAX_DEVICES = 65536;
  static constexpr std::size_t MAX_PORTS = 4 * MAX_DEVICES;
  // A node that did not answer this many polls in a row counts as gone.
  static constexpr int MISSED_POLLS_GONE = 3;
  // A poll counts as unanswered once this long has passed without a reply: nodes answer at
  // once, and the controller's next poll follows 2.5 to 3 s later (Art-Net 4).
  static constexpr double REPLY_WINDOW_SECONDS = 2.5;

  explicit DeviceTable(std::size_t max_devices = MAX_DEVICES, std::size_t max_ports = MAX_PORTS);

  // DMX data from `ip` (host order): a new address is listed as "Unknown Controller" (or
  // as this machine) and announced by no one; a known one is marked as a sender without
  // asking for a redraw.
  DeviceNews note_sender(std::uint32_t ip);
  // An ArtPollReply from `source_ip` (host order) heard at `at`: the node's names, maker and
  // the ports of the reply's BindIndex are the reply's, whether the node is new or known.
  DeviceNews note_reply(std::uint32_t source_ip, const PollReplyInfo& reply, double at);
  // A poll went out at `at`: nodes that have now left MISSED_POLLS_GONE polls unanswered
  // are marked gone.
  void note_poll(double at);
  // The machine's own addresses (host order): data from them is listed as this machine.
  void set_own_addresses(std::vector<std::uint32_t> addresses);

  // Tests and clears the redraw request in one step, so that a request arriving
  // meanwhile is never lost.
  bool take_redraw_request();
  // The changes since the last call: one reader (the window's table) takes them.
  DeviceChanges take_changes();

  std::vector<DeviceRow> rows() const;
  std::size_t size() const;
  // Art-Net nodes that answer polls: those not marked gone.
  std::size_t nodes_answering() const;
  std::size_t max_devices() const { return max_devices_; }
  std::size_t max_ports() const { return max_ports_; }
  // The output ports of every node patched to `universe` (its Port-Address), in table order.
  std::vector<PatchedPort> ports_patched_to(UniverseId universe) const;

 private:
  // A node: its BindIp and 0, or, without BindIp, its address and MAC.
  using NodeKey = std::pair<std::uint32_t, std::uint64_t>;

  // The row of the node `key`: found, taken over from a source known by its data at
  // `source_ip`, or added when there is room.
  std::optional<std::size_t> row_for_reply_locked(std::uint32_t source_ip, const NodeKey& key, bool& added);
  std::size_t add_row_locked(std::uint32_t ip, DeviceInfo info);
  // TableFull for the first refused address, None after it.
  DeviceNews refusal_locked();
  void mark_changed_locked(std::size_t row);
  bool is_own_locked(std::uint32_t ip) const;

  const std::size_t max_devices_;
  const std::size_t max_ports_;
  mutable std::mutex table_lock_;
  std::vector<DeviceRow> rows_;
  std::unordered_map<std::uint32_t, std::size_t> row_of_address_;  // the row DMX from an address marks
  std::map<NodeKey, std::size_t> row_of_node_;
  std::size_t ports_ = 0;             // over every node
  std::deque<double> polls_;          // the latest polls, oldest first
  std::vector<std::uint32_t> own_;    // sorted
  std::size_t taken_rows_ = 0;        // rows handed to the reader so far
  std::vector<std::size_t> changed_;  // rows below taken_rows_ changed since, each once
  std::vector<bool> change_pending_;  // row → listed in changed_
  bool redraw_needed_ = false;
  bool refusal_said_ = false;
  bool ports_refusal_said_ = false;
};

}  // namespace lumivane
