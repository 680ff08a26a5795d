#include "blinkstorm/game_fonts.h"

#include <QStringList>
#include <cmath>

namespace lumivane::blinkstorm {

namespace {

QStringList families(Face face) {
  if (face == Face::consolas) {
    return {"Consolas", "Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono CJK JP"};
  }
  return {"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans CJK JP"};
}

QFont base_font(Face face, bool bold) {
  QFont font;
  font.setFamilies(families(face));
  font.setStyleHint(face == Face::consolas ? QFont::Monospace : QFont::SansSerif);
  font.setBold(bold);
  return font;
}

}  // namespace

QFont widget_font(Face face, int points, bool bold) {
  QFont font = base_font(face, bold);
  font.setPointSize(points);
  return font;
}

QFont canvas_font(Face face, int points, bool bold, bool underline) {
  QFont font = base_font(face, bold);
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  font.setUnderline(underline);
  return font;
}

}  // namespace lumivane::blinkstorm
