#include "ui/theme.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace lumivane {

namespace {

const QStringList COMMON_FALLBACKS = {"Noto Sans CJK JP", "Noto Color Emoji"};

QStringList families_for(Face face) {
  switch (face) {
    case Face::Arial:
      return QStringList{"Arial", "Liberation Sans", "DejaVu Sans"} + COMMON_FALLBACKS;
    case Face::Consolas:
      return QStringList{"Consolas", "Liberation Mono", "DejaVu Sans Mono"} + COMMON_FALLBACKS;
    case Face::Impact:
      return QStringList{"Impact", "DejaVu Sans", "Liberation Sans"} + COMMON_FALLBACKS;
  }
  return COMMON_FALLBACKS;
}

}  // namespace

QFont ui_font(Face face, double points, bool bold) {
  QFont font;
  font.setFamilies(families_for(face));
  font.setPointSizeF(points);
  font.setBold(bold || face == Face::Impact);
  // Impact is a heavy condensed face; its stand-in is condensed to keep the proportions.
  if (face == Face::Impact) font.setStretch(QFont::Condensed);
  return font;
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
