// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractItemModel>
#include <deque>
#include <vector>

#include "monitor/device_table.h"

namespace lumivane {

// The text of a device's State column.
QString device_state_text(const DeviceInfo& info);

// The Device List's rows as a tree model that only grows: a row per device, and under a
// node's row a row per port. A redraw inserts the devices first seen since the last one
// and rewrites the devices that changed, so its cost follows the changes, never the number
// of devices. The texts are made when a row is painted; everything a node sent goes
// through the one visible-text conversion.
class DeviceListModel : public QAbstractItemModel {
 public:
  // stat, ip, name, mfg, report
  static constexpr int COLUMN_COUNT = 5;

  explicit DeviceListModel(QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // `now` is the monitor's clock at the redraw, which places the last-seen times of gone
  // nodes on the wall clock.
  void apply(DeviceChanges changes, double now = 0);

  static QString heading(int column);
  static int column_width(int column);

 private:
  QVariant device_data(const DeviceRow& row, int column, int role) const;
  QVariant port_data(const DeviceRow& row, const NodePort& port, int column, int role) const;
  void replace_row(std::size_t row, DeviceRow device);

  std::deque<DeviceRow> rows_;      // grows at the end without moving the rows already here
  std::vector<int> port_counts_;    // the child rows each device row shows
  double wall_minus_monitor_ = 0;   // wall-clock seconds minus the monitor's clock
};

}  // namespace lumivane
