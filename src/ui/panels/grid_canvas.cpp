// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/grid_canvas.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

QRect painted_area(const Rect& square, int outline_width) {
  // The outline is centred on the square's edges, so half of it lies outside.
  const int spill = outline_width;
  return QRect(square.x, square.y, square.width + 1, square.height + 1)
      .adjusted(-spill, -spill, spill, spill);
}

GridCanvas::GridCanvas(QWidget* parent) : QWidget(parent) {
  rects_.fill({COLOR_INACTIVE, LINE_GRID, 1});
  setFixedHeight(HEIGHT);
  setMinimumWidth(grid_square(GRID_COLUMNS - 1).right() + GRID_LEFT);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(BG_CANVAS));
  setPalette(background);
}

bool GridCanvas::set_square(int index, const SquareLook& look) {
  SquareLook& current = rects_.at(static_cast<std::size_t>(index));
  if (current == look) return false;
  const int widest = std::max(current.outline_width, look.outline_width);
  current = look;
  update(painted_area(grid_square(index), widest));
  return true;
}

void GridCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setFont(ui_font(Face::Arial, 10, true));
  for (int i = 0; i < GRID_SQUARES; ++i) {
    const Rect square = grid_square(i);
    const SquareLook& look = rects_[static_cast<std::size_t>(i)];
    if (!event->rect().intersects(painted_area(square, look.outline_width))) continue;
    const QRect area(square.x, square.y, square.width, square.height);
    painter.fillRect(area, QColor(look.fill));
    QPen outline{QColor(look.outline)};
    outline.setWidth(look.outline_width);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    const Point centre = grid_label_centre(i);
    painter.setPen(QColor(TEXT_BRIGHT));
    painter.drawText(QRect(centre.x - 26, centre.y - 14, 52, 28), Qt::AlignCenter, QString::number(i));
  }
}

void GridCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const auto index = grid_square_at({at.x(), at.y()});
  if (!index) return;
  if (event->button() == Qt::LeftButton && on_click) on_click(*index);
  if (event->button() == Qt::RightButton && on_right_click) {
    on_right_click(*index, event->globalPosition().toPoint());
  }
}

void GridCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const auto index = grid_square_at({at.x(), at.y()});
  if (index && event->button() == Qt::LeftButton && on_double_click) on_double_click(*index);
}

bool GridCanvas::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !hover_text) return QWidget::event(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  const auto index = grid_square_at({at.x(), at.y()});
  if (!index) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  const Rect square = grid_square(*index);
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plain_tooltip(hover_text(*index)), this,
                     QRect(square.x, square.y, square.width, square.height));
  return true;
}

}  // namespace lumivane
