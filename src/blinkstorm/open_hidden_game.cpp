// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/open_hidden_game.h"

#include "blinkstorm/game_window.h"

namespace lumivane {

void open_hidden_game(QWidget* parent) {
  auto* game = new blinkstorm::BlinkstormGame(parent);
  game->show();
  game->activateWindow();
}

}  // namespace lumivane
