// SPDX-License-Identifier: Apache-2.0
#include "ui/keyboard_reach.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPainter>

#include "display/reading_order.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

// A control whose parts (the spin box's and the combo box's line edit) are not controls
// of their own.
bool is_compound(const QWidget* widget) {
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr;
}

bool takes_tab(const QWidget* widget) {
  // A bit test, since policies such as StrongFocus combine Tab with clicking. A widget with a
  // focus proxy passes its focus on, so it is no stop of its own.
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// The control a focused part belongs to.
QWidget* control_of(QWidget* widget) {
  QWidget* control = widget;
  // Climbs on after a match, so the outermost compound below the window wins; a widget inside none
  // is returned as it is.
  for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
    if (is_compound(up)) control = up;
  }
  return control;
}

// Depth first: a control comes before those inside it, and one container is finished before its
// next sibling starts. Boxes are in the parent's coordinates, so only siblings are compared.
void collect(QWidget* parent, std::vector<QWidget*>& controls) {
  std::vector<QWidget*> children;
  std::vector<Rect> boxes;
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Skipping a child here skips everything inside it too.
    if (child == nullptr || child->isWindow() || child->isHidden()) continue;
    children.push_back(child);
    const QRect box = child->geometry();
    boxes.push_back({box.x(), box.y(), box.width(), box.height()});
  }
  for (const std::size_t index : reading_order(boxes)) {
    QWidget* child = children[index];
    if (takes_tab(child)) controls.push_back(child);
    if (!is_compound(child)) collect(child, controls);
  }
}

}  // namespace

std::vector<QWidget*> controls_in_reading_order(QWidget* root) {
  std::vector<QWidget*> controls;
  collect(root, controls);
  return controls;
}

void chain_tab_in_reading_order(QWidget* window) {
  const std::vector<QWidget*> controls = controls_in_reading_order(window);
  // Each call puts the second control after the first, so the pairs must run front to back: A, B,
  // C gives (A, B), then (B, C). With fewer than two controls nothing is called.
  for (std::size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

FocusMark::FocusMark(QWidget* window) : QWidget(window), window_(window) {
  setObjectName("focus_mark");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  // On the application, the filter sees focus changes in whichever widget they happen.
  qApp->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    place();
  } else if (watched == target_ && event->type() == QEvent::Hide) {
    hide();
  } else if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() == window_ && widget != this) {
      // A click hides the mark; focus gained any other way, such as by Tab, shows it.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        hide();
      } else {
        follow(control_of(widget));
      }
    }
  }
  // The mark only watches: false lets the event go on to its receiver.
  return false;
}

void FocusMark::follow(QWidget* widget) {
  if (target_ != widget && target_) target_->removeEventFilter(this);
  target_ = widget;
  if (widget == window_ || widget->parentWidget() == nullptr) {
    hide();
    return;
  }
  // As a sibling of the control, the mark can use its geometry unconverted. setParent() hides a
  // widget, hence the show() after it.
  setParent(widget->parentWidget());
  place();
  show();
  raise();
}

void FocusMark::place() {
  if (!target_) return;
  // With a WIDTH of 2, a 100 by 20 control at (10, 10) gets a 106 by 26 mark at (7, 7).
  setGeometry(target_->geometry().adjusted(-WIDTH - 1, -WIDTH - 1, WIDTH + 1, WIDTH + 1));
  update();
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(COLOR_FOCUS));
  QRegion ring(outer);
  ring -= QRegion(outer.adjusted(WIDTH, WIDTH, -WIDTH, -WIDTH));
  painter.setClipRegion(ring);
  painter.drawRect(outer);
  // The inner line lies in the hole of the ring, where the clip would swallow it.
  painter.setClipping(false);
  painter.setPen(QColor(COLOR_FOCUS_INNER));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the extra -1.
  painter.drawRect(outer.adjusted(WIDTH, WIDTH, -WIDTH - 1, -WIDTH - 1));
}

}  // namespace lumivane
