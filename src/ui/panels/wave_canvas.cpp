// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/wave_canvas.h"

#include <QPainter>
#include <algorithm>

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

bool WaveCanvas::set_line(std::span<const std::uint8_t> samples) {
  // A full history of one level scrolls into the same flat line.
  if (samples.size() < 2 || std::ranges::equal(samples, samples_)) return false;
  samples_.assign(samples.begin(), samples.end());
  place_line();
  update();
  return true;
}

void WaveCanvas::place_line() {
  if (samples_.empty()) return;
  line_.resize(static_cast<qsizetype>(samples_.size()));
  for (std::size_t j = 0; j < samples_.size(); ++j) {
    const WavePoint point = wave_point(j, samples_[j], width());
    line_[static_cast<qsizetype>(j)] = QPointF(point.x, point.y);
  }
}

void WaveCanvas::resizeEvent(QResizeEvent* event) {
  place_line();
  QWidget::resizeEvent(event);
}

CanvasLine WaveCanvas::wave_grid() const {
  return {{0, WAVE_HEIGHT / 2.0}, {static_cast<double>(width()), WAVE_HEIGHT / 2.0}, LINE_SCOPE_MIDDLE, 2, 2};
}

bool WaveCanvas::set_value_text(const QString& text) {
  if (text == text_) return false;
  text_ = text;
  update();
  return true;
}

std::vector<WavePoint> WaveCanvas::wave_line() const {
  std::vector<WavePoint> points;
  points.reserve(static_cast<std::size_t>(line_.size()));
  for (const QPointF& point : line_) points.push_back({point.x(), point.y()});
  return points;
}

void WaveCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const CanvasLine midline = wave_grid();
  QPen grid{QColor(midline.color)};
  grid.setDashPattern({static_cast<qreal>(midline.dash_on), static_cast<qreal>(midline.dash_off)});
  painter.setPen(grid);
  painter.drawLine(QPointF(midline.from.x, midline.from.y), QPointF(midline.to.x, midline.to.y));

  painter.setPen(QPen(QColor(COLOR_WAVE), 1));
  painter.drawPolyline(line_);

  painter.setPen(QColor(TEXT_BRIGHT));
  const QFontMetrics metrics(font());
  painter.drawText(value_text_left(metrics.horizontalAdvance(text_)), TEXT_TOP + metrics.ascent(), text_);
}

}  // namespace lumivane
