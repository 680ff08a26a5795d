#pragma once

#include <QGroupBox>
#include <functional>
#include <vector>

#include "monitor/device_info.h"

class QPushButton;
class QTreeWidget;

namespace lumivane {

// The text of a device's State column.
QString device_state_text(const DeviceInfo& info);

// "4. Device List": the ArtPoll button and the table of every device seen.
class DeviceSection : public QGroupBox {
 public:
  static constexpr int ROW_HEIGHT = 24;
  static constexpr int VISIBLE_ROWS = 8;

  DeviceSection(std::function<void()> send_poll, QWidget* parent);

  // Empties the table and fills it again, one row per device in the given order.
  void _refresh_tree(const std::vector<DeviceRow>& devices);

  QPushButton* btn_poll = nullptr;
  QTreeWidget* tree_dev = nullptr;
};

}  // namespace lumivane
