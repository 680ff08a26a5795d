// SPDX-License-Identifier: Apache-2.0
// Opens one game window by hand, for playing and for screenshots:
//   blinkstorm_play [--no-assets | --assets DIR] [--state play|boss|gameover|clear|ending]
//                   [--quit-after MS] [--grab FILE]
// "play" lets an autopilot steer and shoot; "boss" jumps to the boss wave with the beam;
// "gameover" loses the last life; "clear" destroys the boss and lets the ending type out;
// "ending" shows the finished ending with its logo at once.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "blinkstorm/game_window.h"

using lumivane::blinkstorm::ANIM_DONE;
using lumivane::blinkstorm::BlinkstormGame;
using lumivane::blinkstorm::GameModel;
using lumivane::blinkstorm::GameOptions;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto value = [&args](const QString& flag, const QString& fallback) {
    const auto at = args.indexOf(flag);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
  };

  GameOptions options;
  if (args.contains("--no-assets")) options.asset_dir = "/nonexistent-blinkstorm-assets";
  if (args.contains("--assets")) options.asset_dir = value("--assets", "").toStdString();
  auto* game = new BlinkstormGame(nullptr, options);
  game->show();
  game->move(0, 0);
  GameModel& m = game->model();

  const QString state = value("--state", "play");
  if (state == "play" || state == "boss") {
    if (state == "boss") {
      m.level = 3;
      m.spawn_enemies();
      m.weapon_level = 3;
    }
    auto* pilot = new QTimer(game);
    QObject::connect(pilot, &QTimer::timeout, game, [&m, step = 0]() mutable {
      ++step;
      m.keys.left = (step / 12) % 2 == 0;
      m.keys.right = !m.keys.left;
      m.shoot_trigger();
      if (m.lives < 2) m.lives = 3;  // keep the show going
    });
    pilot->start(90);
  } else if (state == "gameover") {
    m.score = 1460;
    m.lives = 1;
    m.damage_player(1);
  } else if (state == "clear" || state == "ending") {
    m.level = 3;
    m.spawn_enemies();
    m.do_game_clear_seq();
    if (state == "ending") {
      m.ending.anim_state = ANIM_DONE;
      m.ending.anim_en_disp = m.ending.anim_en_full;
      m.ending.anim_jp_disp = m.ending.anim_jp_full;
    }
  }

  m.update_score();
  m.update_level();
  m.update_lives();

  const int quit_after = value("--quit-after", "0").toInt();
  const QString grab = value("--grab", "");
  if (quit_after > 0) {
    QTimer::singleShot(quit_after, &app, [game, grab] {
      if (!grab.isEmpty() && !game->grab().save(grab))
        std::fprintf(stderr, "could not save %s\n", qPrintable(grab));
      QApplication::quit();
    });
  }
  return app.exec();
}
