// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>
#include <string_view>

namespace lumivane {

// The named faces the window and the game are drawn with. Arial, Consolas and Impact are
// rarely installed on Linux, and fontconfig's own guess for a missing face can be a symbol
// font, so every face names its substitutes explicitly: metric-compatible Liberation faces
// first, then DejaVu, then CJK and emoji faces for the characters the Latin faces lack.
enum class Face { Arial, Consolas, Impact };

// The face with its substitutes, unsized: the window sizes it in points, the game's canvas
// in pixels.
QFont face_font(Face face, bool bold = false);

// A named face in points, as the window's and the game's widgets size their texts.
QFont ui_font(Face face, double points, bool bold = false);

// Whether some installed face draws every character of the text (line breaks aside). The
// CJK and emoji faces are only recommended by the package; without them the window and the
// game show a stand-in or leave the text out rather than draw boxes.
bool draws_every(const QFont& font, std::u32string_view text);

}  // namespace lumivane
