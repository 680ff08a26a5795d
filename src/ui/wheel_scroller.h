// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;

namespace lumivane {

// Turns every wheel event of the application, over any of its windows, into scrolling
// of the main window's panels: the whole part of −delta / 120 units, a unit being a
// tenth of the visible height. Spin boxes and lists therefore never change under a
// wheel turned to scroll past them.
class WheelScroller : public QObject {
 public:
  explicit WheelScroller(QScrollArea* canvas);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QScrollArea> canvas_;
};

}  // namespace lumivane
