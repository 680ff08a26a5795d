// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "monitor/device_info.h"

namespace lumivane {

// What recording a packet meant for the device table, for the caller to announce.
enum class DeviceNews {
  None,
  NewDevice,  // a poll reply from an address not seen before
  TableFull,  // the first address refused because the table is full; said once
};

// What changed since the view last took the changes: rows appended at the end (the
// table only grows) and rows already shown whose content changed since.
struct DeviceChanges {
  std::size_t first_added = 0;  // the row number of added[0]
  std::vector<DeviceRow> added;
  std::vector<std::pair<std::size_t, DeviceRow>> updated;  // row number, its new content
};

// Every device seen, in the order its address first appeared. An address is a device
// from its first poll reply or DMX packet; rows are never removed while the program runs.
// A flood of distinct addresses must not grow memory without end, so the table keeps at
// most MAX_DEVICES rows and refuses addresses beyond them; the known ones still update.
//
// It has a lock of its own, so the window reads it without holding up the frames.
class DeviceTable {
 public:
  static constexpr std::size_t MAX_DEVICES = 65536;

  explicit DeviceTable(std::size_t max_devices = MAX_DEVICES);

  // DMX data from `ip`: a new address is listed as "Unknown Controller" (and announced by
  // no one); a known one is marked as a sender without asking for a redraw.
  DeviceNews note_sender(const std::string& ip);
  // A poll reply: the address's name and maker are the reply's, whether new or known.
  DeviceNews note_reply(const std::string& ip, const std::string& long_name, const std::string& oem);

  // Tests and clears the redraw request in one step, so that a request arriving
  // meanwhile is never lost.
  bool take_redraw_request();
  // The changes since the last call: one reader (the window's table) takes them.
  DeviceChanges take_changes();

  std::vector<DeviceRow> rows() const;
  std::size_t size() const;
  std::size_t max_devices() const { return max_devices_; }

 private:
  // The row of `ip`, added when there is room; nothing when the table is full.
  std::optional<std::size_t> find_or_add_locked(const std::string& ip, const DeviceInfo& first_info,
                                                bool& added);
  // TableFull for the first refused address, None after it.
  DeviceNews refusal_locked();
  void mark_changed_locked(std::size_t row);

  const std::size_t max_devices_;
  mutable std::mutex table_lock_;
  std::vector<DeviceRow> rows_;
  std::unordered_map<std::string, std::size_t> row_of_;
  std::size_t taken_rows_ = 0;        // rows handed to the reader so far
  std::vector<std::size_t> changed_;  // rows below taken_rows_ changed since, each once
  std::vector<bool> change_pending_;  // row → listed in changed_
  bool redraw_needed_ = false;
  bool refusal_said_ = false;
};

}  // namespace lumivane
