// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/grid_canvas.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// How far the keyboard's cursor reaches beyond its square.
constexpr int CURSOR_SPILL = 5;

}  // namespace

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
  setFocusPolicy(Qt::StrongFocus);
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
  update(painted_area(grid_square(index), std::max(widest, CURSOR_SPILL)));
  if (index == cursor_ && hasFocus()) describe_cursor();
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
    if (look.marked) {
      const int right = square.x + square.width - 1;
      const QPoint corner[] = {{right - 9, square.y + 1}, {right, square.y + 1}, {right, square.y + 10}};
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(COLOR_EVENT_MARK));
      painter.drawPolygon(corner, 3);
      painter.setBrush(Qt::NoBrush);
    }
    const Point centre = grid_label_centre(i);
    painter.setPen(QColor(TEXT_BRIGHT));
    painter.drawText(QRect(centre.x - 26, centre.y - 14, 52, 28), Qt::AlignCenter, QString::number(i));
  }
  if (hasFocus()) {
    // Outside the selection's outline, so both show on one square.
    const Rect square = grid_square(cursor_);
    const QRect around = QRect(square.x, square.y, square.width, square.height).adjusted(-3, -3, 3, 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(COLOR_FOCUS), 2, Qt::DashLine));
    painter.drawRect(around);
  }
}

void GridCanvas::keyPressEvent(QKeyEvent* event) {
  const int column = cursor_ % GRID_COLUMNS;
  switch (event->key()) {
    case Qt::Key_Left:
      if (column > 0) move_cursor(cursor_ - 1);
      return;
    case Qt::Key_Right:
      if (column < GRID_COLUMNS - 1) move_cursor(cursor_ + 1);
      return;
    case Qt::Key_Up:
      if (cursor_ >= GRID_COLUMNS) move_cursor(cursor_ - GRID_COLUMNS);
      return;
    case Qt::Key_Down:
      if (cursor_ + GRID_COLUMNS < GRID_SQUARES) move_cursor(cursor_ + GRID_COLUMNS);
      return;
    case Qt::Key_Home:
      move_cursor(0);
      return;
    case Qt::Key_End:
      move_cursor(GRID_SQUARES - 1);
      return;
    case Qt::Key_Space:
      if (on_click) on_click(cursor_);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (on_double_click) {
        on_double_click(cursor_);
      } else if (on_click) {
        on_click(cursor_);
      }
      return;
    case Qt::Key_Menu:
      break;
    case Qt::Key_F10:
      if (event->modifiers() & Qt::ShiftModifier) break;
      QWidget::keyPressEvent(event);
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  if (on_right_click) {
    const Point centre = grid_label_centre(cursor_);
    on_right_click(cursor_, mapToGlobal(QPoint(centre.x, centre.y)));
  }
}

void GridCanvas::move_cursor(int square) {
  const int before = cursor_;
  cursor_ = square;
  update(painted_area(grid_square(before), CURSOR_SPILL));
  update(painted_area(grid_square(cursor_), CURSOR_SPILL));
  describe_cursor();
}

void GridCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // From the keyboard the cursor starts on the selected square, the one with the wide
  // outline; a click leaves it on the square clicked.
  for (int i = 0; i < GRID_SQUARES && event->reason() != Qt::MouseFocusReason; ++i) {
    if (rects_[static_cast<std::size_t>(i)].outline_width > 1) cursor_ = i;
  }
  update(painted_area(grid_square(cursor_), CURSOR_SPILL));
  describe_cursor();
}

void GridCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update(painted_area(grid_square(cursor_), CURSOR_SPILL));
}

// What a screen reader says of the cursor's square: its number, whether it is selected and
// carries traffic, and its hover text.
void GridCanvas::describe_cursor() {
  const SquareLook& look = rects_[static_cast<std::size_t>(cursor_)];
  QString text = QString("%1 %2").arg(item_name_).arg(cursor_);
  if (look.outline_width > 1) text += ", selected";
  text += look.fill == COLOR_ACTIVE ? ", traffic" : ", no traffic";
  if (hover_text) {
    const QString hover = hover_text(cursor_);
    if (!hover.isEmpty()) text += ". " + QString(hover).replace('\n', ' ');
  }
  setAccessibleDescription(text);
}

void GridCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const auto index = grid_square_at({at.x(), at.y()});
  if (!index) return;
  if (*index != cursor_) move_cursor(*index);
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
