#pragma once

#include <QFont>

namespace lumivane::blinkstorm {

enum class Face { arial, consolas };

// The game's faces with their stand-ins where the platform lacks them; the Japanese ending
// and the symbols need faces of their own further down the list.
QFont widget_font(Face face, int points, bool bold = false);

// The canvas is laid out in pixels, so its type is sized in pixels at the 96 dpi that the
// point sizes assume, the same on every screen and in an offscreen image.
QFont canvas_font(Face face, int points, bool bold = false, bool underline = false);

}  // namespace lumivane::blinkstorm
