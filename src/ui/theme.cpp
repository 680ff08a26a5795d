// SPDX-License-Identifier: Apache-2.0
#include "ui/theme.h"

#include <QFontMetrics>
#include <QWidget>

#include "display/source_colours.h"

namespace lumivane {

Rgb theme_rgb(const QString& colour) {
  const QColor parsed(colour);
  return {static_cast<std::uint8_t>(parsed.red()), static_cast<std::uint8_t>(parsed.green()),
          static_cast<std::uint8_t>(parsed.blue())};
}

QColor source_marker_colour(std::size_t index) {
  const Rgb colour = source_colour(index, theme_rgb(BG_CANVAS));
  return {colour.r, colour.g, colour.b};
}

int char_width(const QWidget& widget, int chars) {
  return QFontMetrics(widget.font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

QString flat_button_style(const QString& background, const QString& text, const QFont& font) {
  return QString(
             "QPushButton { background: %1; color: %2; border: none; font-family: \"%3\"; "
             "font-size: %4pt; font-weight: %5; padding: 3px 6px; }")
      .arg(background, text, font.families().join("\", \""))
      .arg(font.pointSizeF())
      .arg(font.bold() ? "bold" : "normal");
}

}  // namespace lumivane
