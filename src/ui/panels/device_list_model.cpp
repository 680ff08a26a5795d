// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/device_list_model.h"

#include <QColor>
#include <QDateTime>
#include <algorithm>
#include <iterator>
#include <utility>

#include "display/node_text.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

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
    {"Manufacturer", 110, Qt::AlignLeft | Qt::AlignVCenter},
    {"Node Report", 200, Qt::AlignLeft | Qt::AlignVCenter}};

// A top-level index carries 0; a port's index carries its device's row plus one.
constexpr quintptr TOP_LEVEL = 0;

QString shown(const std::string& from_network) { return outside_text(from_network); }

int port_count(const DeviceRow& row) { return row.info.node ? static_cast<int>(row.info.node->ports.size()) : 0; }

}  // namespace

QString device_state_text(const DeviceInfo& info) {
  if (info.gone) return "\u26AA Gone";
  if (info.this_machine && !info.node) return "\U0001F4BB Local";
  return info.is_sender ? "\U0001F4E1 TX" : "\U0001F7E2 Online";
}

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex DeviceListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= COLUMN_COUNT || row >= rowCount(parent)) return {};
  if (!parent.isValid()) return createIndex(row, column, TOP_LEVEL);
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex DeviceListModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == TOP_LEVEL) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, TOP_LEVEL);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(rows_.size());
  if (parent.internalId() != TOP_LEVEL || parent.column() != 0) return 0;
  return port_counts_[static_cast<std::size_t>(parent.row())];
}

int DeviceListModel::columnCount(const QModelIndex&) const { return COLUMN_COUNT; }

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= COLUMN_COUNT) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(COLUMNS[index.column()].alignment);
  if (index.internalId() == TOP_LEVEL) {
    if (static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    return device_data(rows_[static_cast<std::size_t>(index.row())], index.column(), role);
  }
  const DeviceRow& device = rows_[index.internalId() - 1];
  if (index.row() >= port_count(device)) return {};
  return port_data(device, device.info.node->ports[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant DeviceListModel::device_data(const DeviceRow& row, int column, int role) const {
  const DeviceInfo& info = row.info;
  if (role == Qt::ForegroundRole) return info.gone ? QColor(TEXT_NOTE) : QVariant();
  const NodeDetails* node = info.node.get();
  if (role == Qt::ToolTipRole && node) {
    return plain_tooltip(
        QString("%1\nShort name: %2\nLong name: %3\nNode report: %4\nManufacturer: %5 (ESTA 0x%6, OEM %7)\n"
                "Firmware %8 \u00B7 MAC %9 \u00B7 %10 port(s)")
            .arg(QString::fromStdString(row.ip), shown(node->short_name), shown(node->long_name),
                 shown(node->node_report), shown(info.mfg),
                 QString::number(node->esta, 16).toUpper().rightJustified(4, '0'),
                 QString::fromStdString(node->oem), QString::fromStdString(firmware_text(node->firmware)),
                 QString::fromStdString(mac_text(node->mac)), QString::number(node->ports.size())));
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case 0:
      return device_state_text(info);
    case 1:
      return QString::fromStdString(row.ip);
    case 2:
      return shown(info.name);
    case 3:
      return shown(info.mfg);
    case 4: {
      if (!node) return {};
      if (!info.gone) return shown(node->node_report);
      const QDateTime seen = QDateTime::fromMSecsSinceEpoch(
          static_cast<qint64>((info.last_reply + wall_minus_monitor_) * 1000.0));
      return "last seen " + seen.toString("HH:mm:ss") + " \u2014 " + shown(node->node_report);
    }
    default:
      return {};
  }
}

// A port's row: what it is in the first columns, what the node says of it where the
// node's row shows its maker, the line's protocol last.
QVariant DeviceListModel::port_data(const DeviceRow& row, const NodePort& port, int column, int role) const {
  if (role == Qt::ForegroundRole) return row.info.gone ? QColor(TEXT_NOTE) : QVariant();
  if (role == Qt::ToolTipRole) {
    return plain_tooltip(
        QString::fromStdString(port_number_text(port) + ", " + port_direction_text(port.direction) + ", " +
                               port_protocol_text(port.protocol) + "\n" +
                               port_address_text(port.port_address) + "\n" + port_status_text(port)));
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case 0:
      return QString::fromStdString(port_direction_text(port.direction));
    case 1:
      return QString::fromStdString(port_number_text(port));
    case 2:
      return QString::fromStdString(port_address_text(port.port_address));
    case 3:
      return QString::fromStdString(port_status_text(port));
    case 4:
      return QString::fromStdString(port_protocol_text(port.protocol));
    default:
      return {};
  }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
  if (role == Qt::DisplayRole) return heading(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

QString DeviceListModel::heading(int column) { return COLUMNS[column].heading; }

int DeviceListModel::column_width(int column) { return COLUMNS[column].width; }

// A device whose number of ports changed has its port rows removed and inserted again,
// so that an expanded row never shows a port that is no longer there.
void DeviceListModel::replace_row(std::size_t row, DeviceRow device) {
  const int r = static_cast<int>(row);
  const QModelIndex parent = index(r, 0);
  const int before = port_counts_[row];
  const int after = port_count(device);
  if (before != after && before > 0) {
    beginRemoveRows(parent, 0, before - 1);
    port_counts_[row] = 0;
    endRemoveRows();
  }
  rows_[row] = std::move(device);
  // A change across the row's columns makes the view repaint what it shows, the ports of
  // an expanded node included, so the port rows are not announced one by one: for a
  // collapsed node the view would search every row it lays out for each of them.
  dataChanged(index(r, 0), index(r, COLUMN_COUNT - 1), {Qt::DisplayRole, Qt::ForegroundRole, Qt::ToolTipRole});
  if (before != after && after > 0) {
    beginInsertRows(parent, 0, after - 1);
    port_counts_[row] = after;
    endInsertRows();
  }
}

void DeviceListModel::apply(DeviceChanges changes, double now) {
  wall_minus_monitor_ = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - now;
  for (auto& [row, device] : changes.updated) {
    if (row < rows_.size()) replace_row(row, std::move(device));
  }
  // Rows already here (a take that overlaps what was shown) are not added twice.
  const std::size_t skip = rows_.size() > changes.first_added ? rows_.size() - changes.first_added : 0;
  if (skip >= changes.added.size()) return;
  const int first = static_cast<int>(rows_.size());
  const int last = first + static_cast<int>(changes.added.size() - skip) - 1;
  beginInsertRows({}, first, last);
  for (auto device = changes.added.begin() + static_cast<std::ptrdiff_t>(skip); device != changes.added.end(); ++device) {
    port_counts_.push_back(port_count(*device));
    rows_.push_back(std::move(*device));
  }
  endInsertRows();
}

}  // namespace lumivane
