// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <functional>

#include "monitor/device_table.h"
#include "ui/panels/device_list_model.h"

class QPushButton;
class QTreeView;

namespace lumivane {

// "4. Device List": the ArtPoll button and the table of every device listed, a node
// expanding to its ports.
class DeviceSection : public QGroupBox {
 public:
  static constexpr int ROW_HEIGHT = 24;
  static constexpr int VISIBLE_ROWS = 8;

  DeviceSection(std::function<void()> send_poll, QWidget* parent);

  // Appends the rows first seen since the last redraw and rewrites those that changed;
  // `now` is the monitor's clock, for the last-seen times of gone nodes.
  void _refresh_tree(DeviceChanges changes, double now = 0);

  QPushButton* btn_poll = nullptr;
  QTreeView* tree_dev = nullptr;
  DeviceListModel* model = nullptr;
};

}  // namespace lumivane
