// SPDX-License-Identifier: Apache-2.0
#include "monitor/device_table.h"

namespace lumivane {

namespace {

const DeviceInfo DMX_ONLY_SOURCE{"Unknown Controller", "???", true};

}  // namespace

DeviceTable::DeviceTable(std::size_t max_devices) : max_devices_(max_devices) {}

std::optional<std::size_t> DeviceTable::find_or_add_locked(const std::string& ip,
                                                           const DeviceInfo& first_info, bool& added) {
  added = false;
  if (const auto known = row_of_.find(ip); known != row_of_.end()) return known->second;
  if (rows_.size() >= max_devices_) return std::nullopt;
  row_of_.emplace(ip, rows_.size());
  rows_.push_back({ip, first_info});
  change_pending_.push_back(false);
  added = true;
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

DeviceNews DeviceTable::note_sender(const std::string& ip) {
  const std::lock_guard lock(table_lock_);
  bool added = false;
  const auto row = find_or_add_locked(ip, DMX_ONLY_SOURCE, added);
  if (!row) return refusal_locked();
  if (added) {
    redraw_needed_ = true;
  } else if (!rows_[*row].info.is_sender) {
    rows_[*row].info.is_sender = true;  // the name stays, and no redraw is asked for this
    mark_changed_locked(*row);
  }
  return DeviceNews::None;  // a DMX-only source is listed, not announced
}

DeviceNews DeviceTable::note_reply(const std::string& ip, const std::string& long_name,
                                   const std::string& oem) {
  const std::lock_guard lock(table_lock_);
  bool added = false;
  const auto row = find_or_add_locked(ip, {long_name, oem, false}, added);
  if (!row) return refusal_locked();
  if (!added) {
    DeviceInfo& info = rows_[*row].info;
    info = {long_name, oem, info.is_sender};
    mark_changed_locked(*row);
  }
  redraw_needed_ = true;
  return added ? DeviceNews::NewDevice : DeviceNews::None;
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

}  // namespace lumivane
