// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/pixel_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <optional>

#include "ui/panels/grid_canvas.h"
#include "ui/panels/held_overlay.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

QPoint canvas_point(const QMouseEvent& event) { return event.position().toPoint(); }

constexpr int COPY_BAND_LINES = 48;  // of the image, on the screen

}  // namespace

PixelCanvas::PixelCanvas(QWidget* parent) : QWidget(parent) {
  // 220 px high as built; it takes spare height when the window is taller than the panels.
  setMinimumSize(pixel_square(PIXEL_COLUMNS - 1).right() + PIXEL_MARGIN, HEIGHT);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The image covers every pixel of the canvas, so nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PixelCanvas::sizeHint() const { return minimumSize(); }

bool PixelCanvas::set_pixels(const PixelColours& colours) {
  // One repaint of the rectangle around every changed square, not one per square: a
  // region of up to 170 separate squares makes the painter clip each fill against all of
  // them, which costs several times more than repainting the squares in between.
  QRect changed;
  std::optional<QPainter> painter;
  const bool ready = image_ready();
  for (int i = 0; i < PIXEL_COUNT; ++i) {
    PixelColour& current = rects_[static_cast<std::size_t>(i)];
    const PixelColour& next = colours[static_cast<std::size_t>(i)];
    if (current == next) continue;
    current = next;
    changed |= painted_area(pixel_square(i), 1);
    if (!ready) continue;  // painted whole once the canvas has a size
    if (image_.devicePixelRatio() == 1.0) {
      write_square_inside(i);
      continue;
    }
    if (!painter) painter.emplace(&image_);
    paint_square_inside(*painter, i);
  }
  if (changed.isNull()) return false;
  // A widget placed on the canvas (the viewer's button, in the empty end of the last row)
  // covers no square, yet a repaint of the rectangle around it would repaint it too, text
  // and style sheet included, at every refresh.
  QRegion region(changed);
  for (const QObject* child : children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget != nullptr && widget->isVisible()) region -= widget->geometry();
  }
  update(region);
  return true;
}

bool PixelCanvas::image_ready() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) return false;
  if (image_.size() == pixels && image_.devicePixelRatio() == ratio) return true;
  image_ = QImage(pixels, QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);  // painted in the canvas's coordinates
  image_.fill(QColor(BG_CANVAS));
  QPainter painter(&image_);
  const QColor outline(OUTLINE);
  for (int i = 0; i < PIXEL_COUNT; ++i) {
    const Rect square = pixel_square(i);
    // The same pixels as drawRect with a 1 px outline (which covers one more column and
    // row than the square), from two plain fills: a stroked rectangle costs the painter
    // about three times as much.
    painter.fillRect(QRect(square.x, square.y, square.width + 1, square.height + 1), outline);
    paint_square_inside(painter, i);
  }
  return true;
}

namespace {

QRect square_inside(int pixel) {
  const Rect square = pixel_square(pixel);
  return {square.x + 1, square.y + 1, square.width - 1, square.height - 1};
}

// A missing pixel ("#000") and a black one ("#000000") look the same.
QRgb square_colour(const PixelColour& colour) { return qRgb(colour.rgb.r, colour.rgb.g, colour.rgb.b); }

}  // namespace

void PixelCanvas::paint_square_inside(QPainter& painter, int pixel) const {
  painter.fillRect(square_inside(pixel), QColor(square_colour(rects_[static_cast<std::size_t>(pixel)])));
}

void PixelCanvas::write_square_inside(int pixel) {
  // At the screen's own scale a square is whole rows of image pixels, written here
  // directly: a painter on the image costs many times the writing.
  const QRect inside = square_inside(pixel).intersected(image_.rect());
  const QRgb colour = square_colour(rects_[static_cast<std::size_t>(pixel)]);
  for (int row = inside.top(); row <= inside.bottom(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
    std::fill(line + inside.left(), line + inside.right() + 1, colour);
  }
}

void PixelCanvas::paintEvent(QPaintEvent* event) {
  if (!image_ready()) return;
  QPainter painter(this);
  const QRect area = event->rect();
  const qreal ratio = image_.devicePixelRatio();
  // Qt's raster engine hands the copy of an image taller than about a hundred lines to its
  // thread pool, which then wakes two more threads at every refresh and the window's
  // thread to wait for them: in bands the copy stays on this thread.
  const int band_lines = std::max(1, static_cast<int>(COPY_BAND_LINES / ratio));
  for (int top = area.top(); top <= area.bottom(); top += band_lines) {
    const QRect band(area.left(), top, area.width(), std::min(band_lines, area.bottom() + 1 - top));
    painter.drawImage(band, image_, QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
  }
  if (!held_.isEmpty()) {
    const Rect last = pixel_square(PIXEL_COUNT - 1);
    paint_held(painter, QRect(0, 0, width(), last.bottom() + 1), held_);
  }
  if (hasFocus()) {
    const Rect square = pixel_square(cursor_);
    painter.setPen(QPen(QColor(COLOR_FOCUS), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(square.x, square.y, square.width, square.height).adjusted(-1, -1, 1, 1));
  }
}

void PixelCanvas::set_held(const QString& text) {
  if (text == held_) return;
  held_ = text;
  update();
}

namespace {

Point pixel_centre(int pixel) {
  const Rect square = pixel_square(pixel);
  return {square.x + square.width / 2, square.y + square.height / 2};
}

}  // namespace

void PixelCanvas::keyPressEvent(QKeyEvent* event) {
  const int column = cursor_ % PIXEL_COLUMNS;
  switch (event->key()) {
    case Qt::Key_Left:
      if (column > 0) move_cursor(cursor_ - 1);
      return;
    case Qt::Key_Right:
      if (column < PIXEL_COLUMNS - 1 && cursor_ + 1 < PIXEL_COUNT) move_cursor(cursor_ + 1);
      return;
    case Qt::Key_Up:
      if (cursor_ >= PIXEL_COLUMNS) move_cursor(cursor_ - PIXEL_COLUMNS);
      return;
    case Qt::Key_Down:
      if (cursor_ + PIXEL_COLUMNS < PIXEL_COUNT) move_cursor(cursor_ + PIXEL_COLUMNS);
      return;
    case Qt::Key_Home:
      move_cursor(0);
      return;
    case Qt::Key_End:
      move_cursor(PIXEL_COUNT - 1);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (on_click) on_click(pixel_centre(cursor_));
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void PixelCanvas::move_cursor(int pixel) {
  const QRect before = painted_area(pixel_square(cursor_), 2);
  cursor_ = pixel;
  update(before);
  update(painted_area(pixel_square(cursor_), 2));
  hover_cursor();
}

void PixelCanvas::hover_cursor() {
  const Point centre = pixel_centre(cursor_);
  setAccessibleDescription(QString("Pixel %1").arg(cursor_ + 1));
  if (on_hover) on_hover(centre, mapToGlobal(QPoint(centre.x, centre.y)));
}

void PixelCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update(painted_area(pixel_square(cursor_), 2));
  // A click's read-out is the pointer's; the keyboard's is the cursor's.
  if (event->reason() != Qt::MouseFocusReason) hover_cursor();
}

void PixelCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update(painted_area(pixel_square(cursor_), 2));
  if (on_leave) on_leave();
}

void PixelCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = canvas_point(*event);
  if (on_hover) on_hover({at.x(), at.y()}, event->globalPosition().toPoint());
}

void PixelCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = canvas_point(*event);
  if (const auto pixel = pixel_at({at.x(), at.y()})) {  // the keyboard goes on from there
    update(painted_area(pixel_square(cursor_), 2));
    cursor_ = *pixel;
    update(painted_area(pixel_square(cursor_), 2));
  }
  if (on_click) on_click({at.x(), at.y()});
}

void PixelCanvas::leaveEvent(QEvent*) {
  if (on_leave) on_leave();
}

}  // namespace lumivane
