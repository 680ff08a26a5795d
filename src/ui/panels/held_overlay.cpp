// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/held_overlay.h"

#include <QPainter>
#include <QTime>
#include <cmath>

#include "ui/theme.h"

namespace lumivane {

QString held_since_text(double seconds_ago) {
  const int ago = static_cast<int>(std::lround(std::max(0.0, seconds_ago)));
  return "Held since " + QTime::currentTime().addSecs(-ago).toString("HH:mm:ss") + " (no live source)";
}

void paint_held(QPainter& painter, const QRect& area, const QString& text) {
  painter.save();
  painter.fillRect(area, QColor(0, 0, 0, 160));
  QFont font = ui_font(Face::Arial, 10, true);
  painter.setFont(font);
  const QRect band(area.left(), area.center().y() - 12, area.width(), 24);
  painter.fillRect(band, QColor(BG_HEADER));
  painter.setPen(QColor(COLOR_SELECTED));
  painter.drawText(band, Qt::AlignCenter, text);
  painter.restore();
}

}  // namespace lumivane
