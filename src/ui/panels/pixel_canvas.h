// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "display/grid_geometry.h"
#include "display/pixel_colours.h"
#include "ui/theme.h"

namespace lumivane {

// The 170 pixel squares. Their colours are plain data that the display refresh sets;
// squares are painted from pixel_square(), the same geometry that pixel_at() hit-tests.
// They are painted into an image of the canvas kept from refresh to refresh, where a
// change repaints only the inside of the squares that changed; a paint event copies the
// image. Painting the background, the outlines and every square again at each refresh
// cost the window more than all its other drawing.
// The pointer handlers belong to the whole canvas, not to single squares: they get the
// pointer in canvas coordinates and on the screen. The keyboard works them too: arrow keys
// move a cursor over the pixels (drawn while the canvas has the focus), as the pointer's
// hover, and Space or Enter is a click on the cursor's pixel.
class PixelCanvas : public QWidget {
 public:
  static constexpr int HEIGHT = 220;
  static inline const QString OUTLINE = LINE_PIXEL;

  explicit PixelCanvas(QWidget* parent);

  std::function<void(Point canvas, QPoint screen)> on_hover;
  std::function<void()> on_leave;
  std::function<void(Point canvas)> on_click;

  // Repaints only the squares whose colour changed; says whether any did.
  bool set_pixels(const PixelColours& colours);
  const PixelColours& rects() const { return rects_; }

  QSize sizeHint() const override;
  int cursor() const { return cursor_; }
  // The universe's levels are held, not live: drawn dimmed with `text` ("Held since …");
  // empty while they are live.
  void set_held(const QString& text);
  const QString& held() const { return held_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The image at the canvas's size and the screen's pixel ratio, painted whole when it
  // has neither; false while the canvas has no size.
  bool image_ready();
  void paint_square_inside(QPainter& painter, int pixel) const;
  void write_square_inside(int pixel);

  void move_cursor(int pixel);
  // The hover of the cursor's pixel, as the pointer would give it there.
  void hover_cursor();

  PixelColours rects_{};
  QImage image_;
  int cursor_ = 0;
  QString held_;
};

}  // namespace lumivane
