// SPDX-License-Identifier: Apache-2.0
#include "fonts/faces.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace lumivane {

namespace {

// The Japanese of the game's ending needs the CJK face; the header's "👾" the emoji face.
QStringList families_for(Face face) {
  switch (face) {
    case Face::Arial:
      return {"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans CJK JP", "Noto Color Emoji"};
    case Face::Consolas:
      return {"Consolas", "Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono CJK JP", "Noto Color Emoji"};
    case Face::Impact:
      return {"Impact", "DejaVu Sans", "Liberation Sans", "Noto Sans CJK JP", "Noto Color Emoji"};
  }
  return {};
}

}  // namespace

QFont face_font(Face face, bool bold) {
  QFont font;
  font.setFamilies(families_for(face));
  font.setStyleHint(face == Face::Consolas ? QFont::Monospace : QFont::SansSerif);
  font.setBold(bold || face == Face::Impact);
  // Impact is a heavy condensed face; its stand-in is condensed to keep the proportions.
  if (face == Face::Impact) font.setStretch(QFont::Condensed);
  return font;
}

QFont ui_font(Face face, double points, bool bold) {
  QFont font = face_font(face, bold);
  font.setPointSizeF(points);
  return font;
}

bool draws_every(const QFont& font, std::u32string_view text) {
  const QFontMetrics metrics(font);  // looks through the fallback faces too
  return std::all_of(text.begin(), text.end(),
                     [&metrics](char32_t c) { return c == U'\n' || metrics.inFontUcs4(c); });
}

}  // namespace lumivane
