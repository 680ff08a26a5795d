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
// a square's number is a click on its square. The keyboard works it too: arrow keys move a
// cursor over the squares (drawn while the canvas has the focus), Space is a click on the
// cursor's square, Enter a double click, the menu key or Shift+F10 a right click.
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

  // "Universe": what a square is called in what the cursor's square says to a screen reader.
  void set_item_name(const QString& name) { item_name_ = name; }
  int cursor() const { return cursor_; }

  // Repaints only when the square's look changed; says whether it did.
  bool set_square(int index, const SquareLook& look);
  const std::array<SquareLook, GRID_SQUARES>& rects() const { return rects_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void move_cursor(int square);
  void describe_cursor();

  std::array<SquareLook, GRID_SQUARES> rects_;
  int cursor_ = 0;
  QString item_name_ = "Square";
};

// Where a canvas square with an outline of `outline_width` paints, outline included.
QRect painted_area(const Rect& square, int outline_width);

}  // namespace lumivane
