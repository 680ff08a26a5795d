// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QPainter;
class QRect;

namespace lumivane {

// "Held since 21:43:07 (no live source)": the wall-clock time `seconds_ago` ago.
QString held_since_text(double seconds_ago);

// Levels held after their last source has gone, drawn as held: dimmed under a veil, with
// `text` across them, so that they never pass for a live, static look.
void paint_held(QPainter& painter, const QRect& area, const QString& text);

}  // namespace lumivane
