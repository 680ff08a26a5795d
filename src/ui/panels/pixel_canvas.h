// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

#include "display/grid_geometry.h"
#include "display/pixel_colours.h"
#include "ui/theme.h"

namespace lumivane {

// The 170 pixel squares. Their colours are plain data that the display refresh sets;
// squares are painted from pixel_square(), the same geometry that pixel_at() hit-tests.
// The pointer handlers belong to the whole canvas, not to single squares: they get the
// pointer in canvas coordinates and on the screen.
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PixelColours rects_{};
};

}  // namespace lumivane
