// SPDX-License-Identifier: Apache-2.0
#pragma once

class QWidget;

namespace lumivane {

// Opens one more game window, owned by `parent` and independent of every other game; it
// deletes itself when closed. Nothing is kept of it.
void open_hidden_game(QWidget* parent);

}  // namespace lumivane
