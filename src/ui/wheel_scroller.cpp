// SPDX-License-Identifier: Apache-2.0
#include "ui/wheel_scroller.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "display/grid_geometry.h"

namespace lumivane {

WheelScroller::WheelScroller(QScrollArea* canvas) : QObject(canvas), canvas_(canvas) {
  qApp->installEventFilter(this);
}

bool WheelScroller::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || !canvas_ || !watched->isWidgetType()) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  const int units = wheel_.units_for(wheel->angleDelta().y());
  const int unit = canvas_->viewport()->height() / 10;
  canvas_->verticalScrollBar()->setValue(canvas_->verticalScrollBar()->value() + units * unit);
  return true;
}

}  // namespace lumivane
