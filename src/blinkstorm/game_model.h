// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "blinkstorm/ending_script.h"
#include "blinkstorm/game_colours.h"
#include "blinkstorm/game_host.h"
#include "blinkstorm/game_types.h"
#include "blinkstorm/random_source.h"
#include "core/clock.h"

namespace lumivane::blinkstorm {

// The boss's four ways to move and fire, by the share of its health left: above 80 %
// (Sweep), above 50 % (Fan), above 20 % (Chase), and the rest (Frenzy).
enum class BossPhase { Sweep, Fan, Chase, Frenzy };
BossPhase boss_phase(double health_ratio);

// The whole game without a window: its state, its 20 ms tick and the operations the keys,
// the timers and the RETRY button call. The clock and the random source are injected and
// every effect on the window goes through the host, so a test drives it tick by tick.
//
// Fields keep the game's own names and are open to the window (which paints them) and to
// tests (which set up a scene directly).
class GameModel {
 public:
  // `img_bg_normal` and `img_bg_boss` say which background pictures loaded. Makes the star
  // field and resets the objects, as the window's construction does before the first wave.
  GameModel(GameHost& host, RandomSource& random, SecondsClock clock, BgImage img_bg_normal,
            BgImage img_bg_boss);

  GameModel(const GameModel&) = delete;
  GameModel& operator=(const GameModel&) = delete;

  void init_game_objects();
  void trigger_bg_slide(BgImage next_img);
  void show_message(std::string text, std::string color, int duration_ms = MESSAGE_MS);
  void spawn_explosion(double x, double y);
  void update_score();
  void update_lives();
  void update_level();

  void update_loop();  // one tick; re-arms itself through the host
  void spawn_enemies();
  void shoot_trigger();
  void damage_player(int dmg);
  void game_over_seq();
  void level_up();
  void do_game_clear_seq();
  void restart_game();
  void close();  // the window's close request: the game is over for good

  // The timed message while it lasts; an expired one is dropped on the way.
  const MessageData* current_message(double now);
  // Seconds of overheat left, while the beam weapon is overheated and not firing.
  std::optional<double> overheat_remaining(double now) const;
  // The ending's logo and its link text show.
  bool ending_link_shown() const { return game_clear && ending.anim_state == ANIM_DONE; }
  double now() const { return clock_(); }

  bool game_over = false;
  bool game_clear = false;
  int score = 0;
  int level = 1;
  int lives = 3;
  int weapon_level = 1;  // 1 single shot, 2 twin shot, 3 beam
  bool is_leveling_up = false;
  bool beam_active = false;
  double beam_end_time = 0;
  double beam_cooldown_end = 0;
  std::optional<MessageData> msg_data;
  bool retry_btn_window = false;  // the RETRY button stands on the canvas
  EndingAnimation ending;

  std::vector<Star> stars;
  const BgImage img_bg_normal;
  const BgImage img_bg_boss;
  BgImage current_bg_img = BgImage::empty;
  bool is_boss_stage = false;
  bool bg_transition = false;
  int bg_slide_y = 0;
  BgImage next_bg_img = BgImage::empty;

  int player_x = WIDTH / 2 - 25;
  const int player_y = CANVAS_H - 70;
  std::vector<Bullet> bullets;
  std::vector<EnemyBullet> enemy_bullets;
  std::vector<Enemy> enemies;
  std::vector<Item> items;
  std::vector<Explosion> explosions;
  std::optional<Ufo> ufo;
  std::optional<Boss> boss;
  Keys keys;
  double enemy_speed = 0;
  double fire_rate = 0;

  std::string canvas_bg = CANVAS_BG;  // shows only where nothing is drawn over it
  std::vector<PickupText> pickup_texts;

 private:
  // The rules of one tick while the game is not over, in their order.
  void _play(double now);
  void _move_ship();
  void _end_beam(double now);
  void _move_shots();
  void _move_enemy_shots();
  void _age_explosions();
  void _move_items();
  void _pick_up(const Item& item);
  void _run_boss(double now);
  // Returns false when the formation reached the bottom line and the tick's rules stop.
  bool _run_formation();
  void _run_ufo();
  void _beam_hits();
  void _shot_hits();
  void _ship_hit();
  void _boss_fire(const Boss& before, BossPhase phase);
  void _add_score(int points);

  GameHost& host_;
  RandomSource& random_;
  SecondsClock clock_;
  int next_pickup_id_ = 1;
};

}  // namespace lumivane::blinkstorm
