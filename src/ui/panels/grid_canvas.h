// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>

#include "display/grid_geometry.h"
#include "ui/panels/square_look.h"

namespace lumivane {

// A selection grid (Sub-Net or Universe): 16 numbered squares in two rows of eight. The
// squares are plain data that the display refresh recolours; painting and clicks both
// take their places from grid_square(), so a click always hits what is drawn. A click on
// a square's number is a click on its square.
class GridCanvas : public QWidget {
 public:
  static constexpr int HEIGHT = 75;

  explicit GridCanvas(QWidget* parent);

  // Left click on square i; right click on square i at a screen position.
  std::function<void(int)> on_click;
  std::function<void(int, QPoint)> on_right_click;
  // Double click on square i (after the click of its first press).
  std::function<void(int)> on_double_click;
  // The hover text of square i; no hover text while it is unset.
  std::function<QString(int)> hover_text;

  // Repaints only when the square's look changed; says whether it did.
  bool set_square(int index, const SquareLook& look);
  const std::array<SquareLook, GRID_SQUARES>& rects() const { return rects_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::array<SquareLook, GRID_SQUARES> rects_;
};

// Where a canvas square with an outline of `outline_width` paints, outline included.
QRect painted_area(const Rect& square, int outline_width);

}  // namespace lumivane
