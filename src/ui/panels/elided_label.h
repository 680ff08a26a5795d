// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>
#include <QString>

namespace lumivane {

// A one-line label whose text never sizes the window: the layout gives it the room its
// row leaves, and what does not fit ends in "…", with the whole text in the tooltip.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent);

  void set_whole_text(const QString& text);
  // Where the "…" goes: at the end by default; in the middle for a line whose end says
  // most, such as a path followed by counts.
  void set_elide_mode(Qt::TextElideMode mode);
  const QString& whole_text() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString whole_;
  Qt::TextElideMode mode_ = Qt::ElideRight;
};

}  // namespace lumivane
