// SPDX-License-Identifier: Apache-2.0
#include "ui/open_game.h"

#include "blinkstorm/open_hidden_game.h"

namespace lumivane {

void open_game_window(QWidget* parent) { open_hidden_game(parent); }

}  // namespace lumivane
