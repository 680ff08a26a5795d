// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/value_slider.h"

#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace lumivane {

namespace {

constexpr int THICKNESS = 12;
constexpr int HANDLE_LENGTH = 30;

}  // namespace

ValueSlider::ValueSlider(int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {
  slider_->setRange(minimum, maximum);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  slider_->setValue(value);
  slider_->setFocusPolicy(Qt::StrongFocus);  // arrow keys step it
  slider_->setFixedHeight(THICKNESS);
  slider_->setStyleSheet(QString("QSlider::groove:horizontal { background: %1; height: %3px; border: none; }"
                                 "QSlider::handle:horizontal { background: %2; width: %4px; margin: 0; "
                                 "border: none; }")
                             .arg(BG_FIELD, TEXT_MUTED)
                             .arg(THICKNESS)
                             .arg(HANDLE_LENGTH));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, fontMetrics().height() + 1, 0, 0);
  layout->addWidget(slider_);
  connect(slider_, &QSlider::valueChanged, this, [this](int changed) {
    update();
    if (on_change) on_change(changed);
  });
}

int ValueSlider::value() const { return slider_->value(); }

void ValueSlider::set_value(int value) { slider_->setValue(value); }

void ValueSlider::paintEvent(QPaintEvent*) {
  // The value rides above the centre of the handle.
  const int travel = slider_->width() - HANDLE_LENGTH;
  const int offset = QStyle::sliderPositionFromValue(slider_->minimum(), slider_->maximum(), slider_->value(),
                                                     std::max(0, travel));
  const int centre = slider_->x() + offset + HANDLE_LENGTH / 2;
  QPainter painter(this);
  painter.setPen(QColor(TEXT_CAPTION));
  const QString text = QString::number(slider_->value());
  const int width = fontMetrics().horizontalAdvance(text);
  painter.drawText(centre - width / 2, fontMetrics().ascent(), text);
}

}  // namespace lumivane
