// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>

namespace lumivane {

class GridCanvas;
struct MonitorSettings;
class SpinField;

// "1. Universe Traffic": the Net box and the Sub-Net and Universe grids of the selected Net.
class TrafficSection : public QGroupBox {
 public:
  TrafficSection(MonitorSettings& settings, QWidget* parent);

  SpinField* spin_net = nullptr;
  GridCanvas* cv_sub = nullptr;
  GridCanvas* cv_uni = nullptr;
};

}  // namespace lumivane
