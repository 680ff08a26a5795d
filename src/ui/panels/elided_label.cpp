// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "ui/plain_text.h"

namespace lumivane {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  // Ignored: neither the text's width nor its length reaches the layout.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::set_whole_text(const QString& text) {
  whole_ = text;
  set_plain_tooltip(*this, text);
  elide();
}

void ElidedLabel::set_elide_mode(Qt::TextElideMode mode) {
  mode_ = mode;
  elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() { setText(QFontMetrics(font()).elidedText(whole_, mode_, contentsRect().width())); }

}  // namespace lumivane
