// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPolygonF>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "display/wave_strips.h"
#include "ui/theme.h"

namespace lumivane {

// A straight canvas line as plain data.
struct CanvasLine {
  WavePoint from;
  WavePoint to;
  QString color;
  int dash_on = 0;  // 0 for a solid line
  int dash_off = 0;
};

// One waveform strip: a dashed midline and the wave as a green polyline, both across the
// strip's whole width, and the newest
// value as a text whose top-right corner, not its top-left one, sits at (10, 5). A value
// wider than that leaves the text's left edge at TEXT_MIN_LEFT instead of running past
// the canvas's edge, where "127" would be cut to a misleading "27".
class WaveCanvas : public QWidget {
 public:
  static constexpr int TEXT_RIGHT = 10;
  static constexpr int TEXT_TOP = 5;
  static constexpr int TEXT_MIN_LEFT = 2;

  // Where a value text of this width starts.
  static int value_text_left(int text_width) { return std::max(TEXT_MIN_LEFT, TEXT_RIGHT - text_width); }

  explicit WaveCanvas(QWidget* parent);

  // The polyline through the samples, oldest first; it needs at least two points. Both
  // repaint only what changed and say whether anything did.
  bool set_line(std::span<const std::uint8_t> samples);
  bool set_value_text(const QString& text);

  CanvasLine wave_grid() const;
  std::vector<WavePoint> wave_line() const;
  const QString& wave_text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_line();

  std::vector<std::uint8_t> samples_;  // empty until set_line: the line as made
  // Made as the single point (0, 0) given twice, as a polyline needs two.
  QPolygonF line_{QList<QPointF>{{0, 0}, {0, 0}}};
  QString text_ = "0";
};

}  // namespace lumivane
