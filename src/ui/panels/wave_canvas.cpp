// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/wave_canvas.h"

#include <QPainter>

#include "ui/theme.h"

namespace lumivane {

WaveCanvas::WaveCanvas(QWidget* parent) : QWidget(parent) {
  setFixedHeight(WAVE_HEIGHT);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(BG_SCOPE));
  setPalette(background);
  setFont(ui_font(Face::Arial, 8));
  line_.reserve(static_cast<qsizetype>(WAVE_SAMPLES));
}

void WaveCanvas::set_line(std::span<const std::uint8_t> samples) {
  if (samples.size() < 2) return;
  line_.resize(static_cast<qsizetype>(samples.size()));
  for (std::size_t j = 0; j < samples.size(); ++j) {
    const WavePoint point = wave_point(j, samples[j]);
    line_[static_cast<qsizetype>(j)] = QPointF(point.x, point.y);
  }
  update();
}

void WaveCanvas::set_value_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

std::vector<WavePoint> WaveCanvas::wave_line() const {
  std::vector<WavePoint> points;
  points.reserve(static_cast<std::size_t>(line_.size()));
  for (const QPointF& point : line_) points.push_back({point.x(), point.y()});
  return points;
}

void WaveCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen grid{QColor(GRID_LINE.color)};
  grid.setDashPattern({static_cast<qreal>(GRID_LINE.dash_on), static_cast<qreal>(GRID_LINE.dash_off)});
  painter.setPen(grid);
  painter.drawLine(QPointF(GRID_LINE.from.x, GRID_LINE.from.y), QPointF(GRID_LINE.to.x, GRID_LINE.to.y));

  painter.setPen(QPen(QColor(COLOR_WAVE), 1));
  painter.drawPolyline(line_);

  painter.setPen(QColor(TEXT_BRIGHT));
  const QFontMetrics metrics(font());
  painter.drawText(value_text_left(metrics.horizontalAdvance(text_)), TEXT_TOP + metrics.ascent(), text_);
}

}  // namespace lumivane
