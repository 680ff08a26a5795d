// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QVariant>

#include "display/hold_view.h"
#include "display/viewer_text.h"

class QLabel;
class QWidget;

namespace lumivane {

// How the universe list shows a held universe, for `role` of a cell in `column`: its number
// followed by how the network's other sources compare with the snapshot, a tint on the whole
// row, and the viewer's line as the tooltip. An invalid value for universes not held and
// roles it leaves to the list.
QVariant held_universe_data(const HoldMarks& marks, UniverseId universe, UniverseColumn column, int role,
                            const QString& shown);

// The viewer's line under its heading: what releasing the hold would change on the viewed
// universe, empty while it is not held. It keeps its height either way, so the window
// never moves when a hold begins or ends.
QLabel* make_hold_line(QWidget* parent);
void show_hold_line(QLabel& line, const HoldMarks& marks, UniverseId universe);

}  // namespace lumivane
