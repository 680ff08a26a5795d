// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractTableModel>
#include <deque>

#include "monitor/device_table.h"

namespace lumivane {

// The text of a device's State column.
QString device_state_text(const DeviceInfo& info);

// The Device List's rows as a table model that only grows: a redraw inserts the rows
// first seen since the last one and rewrites the rows that changed, so its cost follows
// the changes, never the number of devices. The texts are made when a row is painted.
class DeviceListModel : public QAbstractTableModel {
 public:
  // stat, ip, name, mfg
  static constexpr int COLUMN_COUNT = 4;

  explicit DeviceListModel(QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void apply(DeviceChanges changes);

  static QString heading(int column);
  static int column_width(int column);

 private:
  std::deque<DeviceRow> rows_;  // grows at the end without moving the rows already here
};

}  // namespace lumivane
