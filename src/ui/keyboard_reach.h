// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace lumivane {

// The controls under `root` that Tab reaches, in reading order: row by row from the top,
// left to right within a row, a container's controls together (the protocol box's three
// before what lies below the header). A spin box or combo box counts once, not its parts.
std::vector<QWidget*> controls_in_reading_order(QWidget* root);

// Chains Tab through the window's controls in reading order. Qt's chain follows the order
// the widgets were made in, which put the System Log's text, made with the window, first.
// Needs the window laid out.
void chain_tab_in_reading_order(QWidget* window);

// The outline that shows which control has the keyboard. The window's flat dark look has
// no focus ring (a frame in a darker green on the green START was all but invisible): a
// bright outline with a dark inner line, which shows on the green, the red, the greys
// and the light device table alike, drawn around the focused control whenever the
// keyboard or the program moved the focus there, and hidden for a mouse click.
class FocusMark : public QWidget {
 public:
  static constexpr int WIDTH = 2;

  explicit FocusMark(QWidget* window);

  // The control outlined; none while hidden.
  QWidget* target() const { return isVisible() ? target_.data() : nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow(QWidget* widget);
  void place();

  QWidget* window_;
  QPointer<QWidget> target_;
};

}  // namespace lumivane
