// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/held_overlay.h"

#include <QDateTime>
#include <QPainter>
#include <QTime>
#include <cmath>

#include "engine/lumivane_engine.h"
#include "ui/theme.h"

namespace lumivane {

// Builds the notice for held levels and paints it over a given area. The time comes from the
// capture's position when one is passed, such as the result of replay_time_ns(), and otherwise
// from the local clock.
QString held_since_text(double seconds_ago, std::optional<std::int64_t> capture_now_ns) {
  const double ago = std::max(0.0, seconds_ago);
  if (capture_now_ns) {
    // With the capture at 10 s and 2.5 s ago, this gives 7500 ms, shown as 00:00:07.
    const auto since_ms = (*capture_now_ns - static_cast<std::int64_t>(std::llround(ago * 1e9))) / 1'000'000;
    const QString time = QDateTime::fromMSecsSinceEpoch(since_ms, Qt::UTC).toString("HH:mm:ss");
    return "Held since " + time + " UTC (no live source)";
  }
  const int seconds = static_cast<int>(std::lround(ago));
  // addSecs() wraps at midnight: 10 seconds before 00:00:05 is 23:59:55.
  return "Held since " + QTime::currentTime().addSecs(-seconds).toString("HH:mm:ss") + " (no live source)";
}

std::optional<std::int64_t> replay_time_ns(const LumivaneEngine& engine) {
  const CapturePlayer* player = engine.capture_player();
  if (player == nullptr) return std::nullopt;
  const PlayerStatus status = player->status();
  if (status.scanning || status.empty) return std::nullopt;
  return status.position_ns;
}

void paint_held(QPainter& painter, const QRect& area, const QString& text) {
  // Keeps the caller's font and pen as they were; restore() below must stay paired with it.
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
