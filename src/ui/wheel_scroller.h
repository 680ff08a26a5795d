// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>

#include "display/grid_geometry.h"

class QScrollArea;

namespace lumivane {

// Turns every wheel event of the application, over any of its windows, into scrolling
// of the main window's panels: −delta / 120 units, a unit being a tenth of the visible
// height, with the part of a unit that touchpads send in small steps carried over. Spin boxes and lists
// therefore never change under a wheel turned to scroll past them.
class WheelScroller : public QObject {
 public:
  explicit WheelScroller(QScrollArea* canvas);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QScrollArea> canvas_;
  WheelAccumulator wheel_;
};

}  // namespace lumivane
