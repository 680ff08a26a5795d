// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace lumivane {

// What one rectangle on a canvas shows: its fill and outline as colour texts, and the
// outline's width. Painting reads it, and tests read it back as plain data.
struct SquareLook {
  QString fill;
  QString outline;
  int outline_width = 1;
  bool marked = false;  // a corner mark: events on the universe (or the Sub-Net) in the last minute
  friend bool operator==(const SquareLook&, const SquareLook&) = default;
};

}  // namespace lumivane
