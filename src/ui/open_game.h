// SPDX-License-Identifier: Apache-2.0
#pragma once

class QWidget;

namespace lumivane {

// Opens one more independent game window owned by `parent`.
void open_game_window(QWidget* parent);

}  // namespace lumivane
