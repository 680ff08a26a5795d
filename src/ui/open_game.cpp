#include "ui/open_game.h"

#if __has_include("blinkstorm/open_hidden_game.h")
#include "blinkstorm/open_hidden_game.h"
#define LUMIVANE_HAS_GAME 1
#endif

namespace lumivane {

void open_game_window(QWidget* parent) {
#ifdef LUMIVANE_HAS_GAME
  open_hidden_game(parent);
#else
  (void)parent;
#endif
}

}  // namespace lumivane
