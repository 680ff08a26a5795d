// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>

#include "fonts/faces.h"

namespace lumivane::blinkstorm {

// The game's widgets take ui_font, as the window's do. The canvas is laid out in pixels, so its type is sized in pixels at the 96 dpi that the
// point sizes assume, the same on every screen and in an offscreen image.
QFont canvas_font(Face face, int points, bool bold = false, bool underline = false);

}  // namespace lumivane::blinkstorm
