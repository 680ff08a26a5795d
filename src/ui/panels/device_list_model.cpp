// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/device_list_model.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "display/visible_text.h"

namespace lumivane {

namespace {

struct Column {
  const char* heading;
  int width;
  Qt::Alignment alignment;
};

constexpr Column COLUMNS[DeviceListModel::COLUMN_COUNT] = {
    {"State", 60, Qt::AlignCenter},
    {"IP Address", 110, Qt::AlignLeft | Qt::AlignVCenter},
    {"Device Name", 170, Qt::AlignLeft | Qt::AlignVCenter},
    {"Manufacturer", 110, Qt::AlignLeft | Qt::AlignVCenter}};

QString cell_text(const DeviceRow& row, int column) {
  switch (column) {
    case 0:
      return device_state_text(row.info);
    case 1:
      return QString::fromStdString(row.ip);
    case 2:
      return QString::fromStdString(visible_text(row.info.name));
    case 3:
      return QString::fromStdString(visible_text(row.info.mfg));
    default:
      return {};
  }
}

}  // namespace

QString device_state_text(const DeviceInfo& info) {
  return info.is_sender ? "\U0001F4E1 TX" : "\U0001F7E2 Online";
}

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractTableModel(parent) {}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMN_COUNT) return {};
  if (role == Qt::DisplayRole) return cell_text(rows_[static_cast<std::size_t>(index.row())], index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(COLUMNS[index.column()].alignment);
  return {};
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
  if (role == Qt::DisplayRole) return heading(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

QString DeviceListModel::heading(int column) { return COLUMNS[column].heading; }

int DeviceListModel::column_width(int column) { return COLUMNS[column].width; }

void DeviceListModel::apply(DeviceChanges changes) {
  for (auto& [row, device] : changes.updated) {
    if (row >= rows_.size()) continue;
    rows_[row] = std::move(device);
    const int r = static_cast<int>(row);
    dataChanged(index(r, 0), index(r, COLUMN_COUNT - 1), {Qt::DisplayRole});
  }
  // Rows already here (a take that overlaps what was shown) are not added twice.
  const std::size_t skip = rows_.size() > changes.first_added ? rows_.size() - changes.first_added : 0;
  if (skip >= changes.added.size()) return;
  const int first = static_cast<int>(rows_.size());
  const int last = first + static_cast<int>(changes.added.size() - skip) - 1;
  beginInsertRows({}, first, last);
  rows_.insert(rows_.end(),
               std::make_move_iterator(changes.added.begin() + static_cast<std::ptrdiff_t>(skip)),
               std::make_move_iterator(changes.added.end()));
  endInsertRows();
}

}  // namespace lumivane
