// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_fonts.h"

#include <cmath>

namespace lumivane::blinkstorm {

QFont canvas_font(Face face, int points, bool bold, bool underline) {
  QFont font = face_font(face, bold);
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  font.setUnderline(underline);
  return font;
}

}  // namespace lumivane::blinkstorm
