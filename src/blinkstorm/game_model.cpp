// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "blinkstorm/game_texts.h"

namespace lumivane::blinkstorm {

namespace {

constexpr int STAR_COUNT = 50;
constexpr int FORMATION_COLUMNS = 10;
constexpr int FORMATION_MAX_ROWS = 8;
constexpr int FORMATION_SPACING = 60;
constexpr int FORMATION_ROW_PITCH = 55;
constexpr int FORMATION_TOP = 60;
constexpr int BOSS_TOP = 60;
constexpr int ITEM_START_Y = -20;
constexpr int UFO_TOP = 50;
// Items fall from anywhere across the canvas but its outer 50 px.
constexpr int ITEM_X_MIN = 50;
constexpr int ITEM_X_MAX = 750;

// Formation waves grow harder with the level: more rows, faster, firing more often.
constexpr int FORMATION_BASE_ROWS = 3;
constexpr int FORMATION_LEVELS_PER_ROW = 2;
constexpr int FORMATION_INSET = 10;
constexpr double FORMATION_BASE_SPEED = 3.0;
constexpr double FORMATION_SPEED_PER_LEVEL = 0.5;
constexpr double FORMATION_BASE_FIRE = 0.01;
constexpr double FORMATION_FIRE_PER_LEVEL = 0.005;
constexpr double ENEMY_SHOT_SPEED = 8;
// Of the items a formation drops, this share are power-ups, the rest beams.
constexpr double FORMATION_POWER_SHARE = 0.8;

// The boss: its health grows with the level; the items it drops are hearts, power-ups or
// beams in these shares (cumulative).
constexpr double BOSS_BASE_HP = 200;
constexpr double BOSS_HP_PER_LEVEL = 50;
constexpr double BOSS_HEART_SHARE = 0.5;
constexpr double BOSS_HEART_OR_POWER_SHARE = 0.8;
// Above half health it sways (degrees either way, radians per second), below it spins,
// faster as its health falls.
constexpr double BOSS_SWAY_DEGREES = 20.0;
constexpr double BOSS_SWAY_RATE = 3.0;
constexpr double BOSS_SPIN_DEGREES = 10.0;
constexpr double BOSS_SPIN_GAIN = 20.0;

// How each phase moves (pixels per tick) and how often it fires a volley (per tick).
struct BossPhaseTuning {
  int speed;
  double fire_chance;
};
constexpr BossPhaseTuning tuning(BossPhase phase) {
  switch (phase) {
    case BossPhase::Sweep:
      return {4, 0.07};
    case BossPhase::Fan:
      return {6, 0.1};
    case BossPhase::Chase:
      return {3, 0.15};
    case BossPhase::Frenzy:
      break;
  }
  return {8, 0.25};
}
// The volleys: Sweep's two shots from either side of the muzzle, Fan's five spread from
// above it, Chase's one aimed at the ship, Frenzy's three with a random scatter.
constexpr double SWEEP_SHOT_OFFSET = 50;
constexpr double SWEEP_SHOT_VX = 2;
constexpr double SWEEP_SHOT_VY = 8;
constexpr std::array<double, 5> FAN_SHOT_VX{-5.0, -2.5, 0.0, 2.5, 5.0};
constexpr double FAN_MUZZLE_RISE = 20;
constexpr double FAN_SHOT_VY = 7;
constexpr double CHASE_SHOT_SPEED = 9;
constexpr std::array<int, 3> FRENZY_SHOT_VX{-4, 0, 4};
constexpr int FRENZY_SCATTER = 20;
constexpr double FRENZY_SHOT_VY = 12;

// The first record equal to `record` goes; one that a walk already removed is not there.
template <typename Record>
void remove_record(std::vector<Record>& records, const Record& record) {
  const auto found = std::find(records.begin(), records.end(), record);
  if (found != records.end()) records.erase(found);
}

double mod_360(double degrees) {
  const double turned = std::fmod(degrees, 360.0);
  return turned < 0 ? turned + 360.0 : turned;
}

}  // namespace

GameModel::GameModel(GameHost& host, RandomSource& random, SecondsClock clock, BgImage normal,
                     BgImage boss_bg)
    : img_bg_normal(normal), img_bg_boss(boss_bg), host_(host), random_(random), clock_(std::move(clock)) {
  stars.reserve(STAR_COUNT);
  for (int i = 0; i < STAR_COUNT; ++i) {
    Star star;
    star.x = random_.integer(0, WIDTH);
    star.y = random_.integer(0, CANVAS_H);
    star.s = random_.integer(1, 3);
    stars.push_back(star);
  }
  current_bg_img = img_bg_normal;
  init_game_objects();
}

void GameModel::init_game_objects() {
  player_x = WIDTH / 2 - 25;
  bullets.clear();
  enemy_bullets.clear();
  enemies.clear();
  items.clear();
  explosions.clear();
  ufo.reset();
  boss.reset();
  beam_active = false;
}

void GameModel::trigger_bg_slide(BgImage next_img) {
  if (next_img != current_bg_img) {
    next_bg_img = next_img;
    bg_transition = true;
    bg_slide_y = 0;
  } else {
    // Asking for the background already shown leaves a running slide on its way.
    current_bg_img = next_img;
  }
}

void GameModel::show_message(std::string text, std::string color, int duration_ms) {
  msg_data = MessageData{std::move(text), std::move(color), clock_() + duration_ms / 1000.0};
}

void GameModel::spawn_explosion(double x, double y) { explosions.push_back(Explosion{x, y, EXPLOSION_LIFE}); }

void GameModel::update_score() { host_.set_score_label(score_text(score)); }

void GameModel::update_lives() { host_.set_lives_label(lives_text(lives)); }

void GameModel::update_level() { host_.set_level_label(level_text(level)); }

void GameModel::update_loop() {
  if (game_over && retry_btn_window) return;
  const double now = clock_();

  if (game_clear) {
    // After the clear only the ending moves; the last scene stays under the overlay.
    ending.step(now);
    host_.draw();
    host_.arm_tick(TICK_MS);
    return;
  }

  if (bg_transition) {
    bg_slide_y += SLIDE_STEP;
    if (bg_slide_y >= CANVAS_H) {
      current_bg_img = next_bg_img;
      bg_transition = false;
      bg_slide_y = 0;
    }
  }

  for (Star& star : stars) {
    star.y += star.s;
    if (star.y > CANVAS_H) {
      star.y = 0;
      star.x = random_.integer(0, WIDTH);
    }
  }

  if (!game_over) _play(now);

  host_.draw();
  if (game_over && !retry_btn_window) {
    host_.create_retry_button();
    retry_btn_window = true;
  }
  host_.arm_tick(TICK_MS);
}

void GameModel::_play(double now) {
  _move_ship();
  _end_beam(now);
  _move_shots();
  _move_enemy_shots();
  _age_explosions();
  _move_items();
  if (boss) {
    _run_boss(now);
  } else if (!enemies.empty()) {
    if (!_run_formation()) return;
  }
  _run_ufo();
  if (beam_active) _beam_hits();
  _shot_hits();
  _ship_hit();
  if (!boss && enemies.empty() && !is_leveling_up && !game_clear) level_up();
}

void GameModel::_move_ship() {
  // The test comes before the step and nothing clamps, so the ship stops at -1 and 751.
  if (keys.left && player_x > 0) player_x -= SHIP_SPEED;
  if (keys.right && player_x < WIDTH - PLAYER_W) player_x += SHIP_SPEED;
}

void GameModel::_end_beam(double now) {
  if (beam_active && now > beam_end_time) {
    beam_active = false;
    beam_cooldown_end = now + BEAM_OVERHEAT_S;
  }
}

void GameModel::_move_shots() {
  for (Bullet& shot : bullets) shot.y -= SHOT_SPEED;
  std::erase_if(bullets, [](const Bullet& shot) { return shot.y < 0; });
}

void GameModel::_move_enemy_shots() {
  for (EnemyBullet& shot : enemy_bullets) {
    shot.x += shot.vx;
    shot.y += shot.vy;
  }
  std::erase_if(enemy_bullets,
                [](const EnemyBullet& shot) { return shot.y > CANVAS_H || shot.x < 0 || shot.x > WIDTH; });
}

void GameModel::_age_explosions() {
  for (Explosion& explosion : explosions) explosion.life -= 1;
  std::erase_if(explosions, [](const Explosion& explosion) { return explosion.life <= 0; });
}

void GameModel::_move_items() {
  for (auto item = items.begin(); item != items.end();) {
    item->y += ITEM_FALL;
    const bool caught = player_x < item->x && item->x < player_x + PLAYER_W && player_y < item->y &&
                        item->y < player_y + PLAYER_H;
    if (caught) {
      const Item picked = *item;
      item = items.erase(item);
      _pick_up(picked);
    } else if (item->y > CANVAS_H) {
      item = items.erase(item);
    } else {
      ++item;
    }
  }
}

void GameModel::_pick_up(const Item& item) {
  switch (item.type) {
    case ItemType::heart:
      lives += 1;
      break;
    case ItemType::power:
      weapon_level = 2;
      break;
    case ItemType::beam:
      weapon_level = 3;
      beam_cooldown_end = 0;
      break;
  }
  update_lives();
  const ItemLook look = item_look(item.type);
  const int id = next_pickup_id_++;
  pickup_texts.push_back(PickupText{id, item.x, item.y, look.pickup_text, look.color});
  host_.arm_timer(PICKUP_TEXT_MS, [this, id] {
    std::erase_if(pickup_texts, [id](const PickupText& text) { return text.id == id; });
  });
}

BossPhase boss_phase(double health_ratio) {
  if (health_ratio > 0.8) return BossPhase::Sweep;
  if (health_ratio > 0.5) return BossPhase::Fan;
  if (health_ratio > 0.2) return BossPhase::Chase;
  return BossPhase::Frenzy;
}

void GameModel::_run_boss(double now) {
  Boss& b = *boss;
  const double ratio = b.hp / b.max_hp;
  const BossPhase phase = boss_phase(ratio);
  const Boss before = b;

  if (phase == BossPhase::Sweep || phase == BossPhase::Fan) {
    b.angle = std::sin(BOSS_SWAY_RATE * now) * BOSS_SWAY_DEGREES;
  } else {
    b.angle = mod_360(b.angle - (BOSS_SPIN_DEGREES + (1.0 - ratio) * BOSS_SPIN_GAIN));
  }

  if (random_.chance(BOSS_ITEM_CHANCE)) {
    const double r = random_.uniform();
    const ItemType type = r < BOSS_HEART_SHARE            ? ItemType::heart
                          : r < BOSS_HEART_OR_POWER_SHARE ? ItemType::power
                                                          : ItemType::beam;
    const int x = random_.integer(ITEM_X_MIN, ITEM_X_MAX);
    items.push_back(Item{x, ITEM_START_Y, type});
  }

  const int speed = tuning(phase).speed;
  if (phase == BossPhase::Chase) {
    b.x += (b.x + b.w / 2 < player_x) ? speed : -speed;
  } else {
    b.x += speed * b.dir;
    if (b.x > WIDTH - b.w || b.x < 0) b.dir = -b.dir;
  }
  _boss_fire(before, phase);
}

void GameModel::_boss_fire(const Boss& before, BossPhase phase) {
  // The muzzle is where the boss stood before this tick's move.
  const double mx = before.x + before.w / 2;
  const double my = before.y + before.h;
  const double chance = tuning(phase).fire_chance;
  switch (phase) {
    case BossPhase::Sweep:
      if (random_.chance(chance)) {
        enemy_bullets.push_back({mx - SWEEP_SHOT_OFFSET, my, -SWEEP_SHOT_VX, SWEEP_SHOT_VY});
        enemy_bullets.push_back({mx + SWEEP_SHOT_OFFSET, my, SWEEP_SHOT_VX, SWEEP_SHOT_VY});
      }
      break;
    case BossPhase::Fan:
      if (random_.chance(chance)) {
        for (const double vx : FAN_SHOT_VX) enemy_bullets.push_back({mx, my - FAN_MUZZLE_RISE, vx, FAN_SHOT_VY});
      }
      break;
    case BossPhase::Chase:
      if (random_.chance(chance)) {
        const double dx = player_x - mx;
        const double dy = player_y - my;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist > 0) {
          enemy_bullets.push_back({mx, my, dx / dist * CHASE_SHOT_SPEED, dy / dist * CHASE_SHOT_SPEED});
        }
      }
      break;
    case BossPhase::Frenzy:
      // The count is taken before the volley, so it may end at 102.
      if (random_.chance(chance) && enemy_bullets.size() < MAX_ENEMY_SHOTS_PHASE_4) {
        for (const int offset : FRENZY_SHOT_VX) {
          const int scatter = random_.integer(-FRENZY_SCATTER, FRENZY_SCATTER);
          const double vx = offset + random_.real(-1, 1);
          enemy_bullets.push_back({mx + scatter, my, vx, FRENZY_SHOT_VY});
        }
      }
      break;
  }
}

bool GameModel::_run_formation() {
  if (random_.chance(FORMATION_ITEM_CHANCE)) {
    const double r = random_.uniform();
    const ItemType type = r < FORMATION_POWER_SHARE ? ItemType::power : ItemType::beam;
    const int x = random_.integer(ITEM_X_MIN, ITEM_X_MAX);
    items.push_back(Item{x, ITEM_START_Y, type});
  }

  bool at_edge = false;
  for (Enemy& enemy : enemies) {
    enemy.x += enemy_speed * enemy.dir;
    if (enemy.x > WIDTH - ENEMY_SIZE || enemy.x < 0) at_edge = true;
  }
  if (at_edge) {
    for (Enemy& enemy : enemies) {
      enemy.dir = -enemy.dir;
      enemy.y += FORMATION_DROP;
      if (enemy.y > BOTTOM_LINE) {
        // The formation has landed: the game is lost and this tick's remaining rules
        // (fire, UFO, hits, level end) are skipped; the drawing still follows.
        damage_player(999);
        return false;
      }
    }
  }

  if (random_.chance(fire_rate)) {
    const Enemy& shooter = enemies[random_.choice(enemies.size())];
    enemy_bullets.push_back(
        {shooter.x + ENEMY_SIZE / 2, static_cast<double>(shooter.y + ENEMY_SIZE), 0, ENEMY_SHOT_SPEED});
  }
  return true;
}

void GameModel::_run_ufo() {
  if (ufo) {
    ufo->x += UFO_SPEED * ufo->dir;
    if (ufo->x > WIDTH + 50 || ufo->x < -50) ufo.reset();
  } else if (random_.chance(UFO_START_CHANCE)) {
    const int dir = random_.chance(0.5) ? 1 : -1;
    ufo = Ufo{dir == 1 ? -40 : WIDTH + 40, UFO_TOP, dir};
  }
}

void GameModel::_beam_hits() {
  // Touching the beam counts; the boss and the UFO are tested on the horizontal span only.
  const double x1 = player_x + 10;
  const double x2 = player_x + 40;
  const double y1 = 0;
  const double y2 = player_y;

  if (boss && !(boss->x > x2 || boss->x + boss->w < x1)) {
    boss->hp -= BEAM_BOSS_DAMAGE;
    if (boss->hp <= 0) do_game_clear_seq();
  }

  const std::vector<Enemy> walk = enemies;
  for (const Enemy& enemy : walk) {
    if (!(enemy.x > x2 || enemy.x + ENEMY_SIZE < x1 || enemy.y > y2 || enemy.y + ENEMY_SIZE < y1)) {
      spawn_explosion(enemy.x + ENEMY_SIZE / 2, enemy.y + ENEMY_SIZE / 2);
      remove_record(enemies, enemy);
      _add_score(20 * level);
    }
  }

  if (ufo && !(ufo->x > x2 || ufo->x + UFO_W < x1)) {
    spawn_explosion(ufo->x + UFO_W / 2, ufo->y + UFO_H / 2);
    ufo.reset();
    _add_score(1000);
  }
}

void GameModel::_shot_hits() {
  // Shots are tested on strict insides: a shot on an edge misses. The walk keeps to the
  // copy, so after the clear empties the list the remaining shots still meet the UFO.
  const std::vector<Bullet> walk = bullets;
  for (const Bullet& shot : walk) {
    if (boss) {
      if (boss->x < shot.x && shot.x < boss->x + boss->w && boss->y < shot.y && shot.y < boss->y + boss->h) {
        boss->hp -= weapon_level == 2 ? 2 : 1;
        remove_record(bullets, shot);
        if (boss->hp <= 0) do_game_clear_seq();
        continue;
      }
    }

    bool hit = false;
    for (auto enemy = enemies.begin(); enemy != enemies.end(); ++enemy) {
      if (enemy->x < shot.x && shot.x < enemy->x + ENEMY_SIZE && enemy->y < shot.y &&
          shot.y < enemy->y + ENEMY_SIZE) {
        spawn_explosion(enemy->x + ENEMY_SIZE / 2, enemy->y + ENEMY_SIZE / 2);
        enemies.erase(enemy);
        remove_record(bullets, shot);
        _add_score(20 * level);
        hit = true;
        break;
      }
    }
    if (hit) continue;

    if (ufo && ufo->x < shot.x && shot.x < ufo->x + UFO_W && ufo->y < shot.y && shot.y < ufo->y + UFO_H) {
      spawn_explosion(ufo->x + UFO_W / 2, ufo->y + UFO_H / 2);
      ufo.reset();
      remove_record(bullets, shot);
      _add_score(1000);
    }
  }
}

void GameModel::_ship_hit() {
  // The hit box is 30 x 20 inside the ship; at most one shot lands per tick.
  for (auto shot = enemy_bullets.begin(); shot != enemy_bullets.end(); ++shot) {
    if (player_x + 10 < shot->x && shot->x < player_x + 40 && player_y + 10 < shot->y &&
        shot->y < player_y + 30) {
      enemy_bullets.erase(shot);
      damage_player(1);
      return;
    }
  }
}

void GameModel::_add_score(int points) {
  score += points;
  update_score();
}

void GameModel::spawn_enemies() {
  is_leveling_up = false;
  enemies.clear();
  bullets.clear();
  enemy_bullets.clear();
  items.clear();
  boss.reset();
  beam_active = false;  // no overheat starts, and the weapon stays as it is

  if (level % 3 == 0) {
    is_boss_stage = true;
    trigger_bg_slide(img_bg_boss != BgImage::empty ? img_bg_boss : img_bg_normal);
    const double hp = BOSS_BASE_HP + BOSS_HP_PER_LEVEL * level;
    boss = Boss{WIDTH / 2 - BOSS_W / 2, BOSS_TOP, BOSS_W, BOSS_H, hp, hp, 1, 0};
    show_message("WARNING!\nGIANT BOSS!", BOSS_WARNING_TEXT, WAVE_PAUSE_MS);
    return;
  }

  is_boss_stage = false;
  trigger_bg_slide(img_bg_normal);
  const int rows = std::min(FORMATION_BASE_ROWS + level / FORMATION_LEVELS_PER_ROW, FORMATION_MAX_ROWS);
  const int start_x = (WIDTH - FORMATION_COLUMNS * FORMATION_SPACING) / 2 + FORMATION_INSET;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < FORMATION_COLUMNS; ++c) {
      enemies.push_back(Enemy{static_cast<double>(start_x + FORMATION_SPACING * c),
                              FORMATION_TOP + FORMATION_ROW_PITCH * r, 1});
    }
  }
  enemy_speed = FORMATION_BASE_SPEED + FORMATION_SPEED_PER_LEVEL * level;
  fire_rate = FORMATION_BASE_FIRE + FORMATION_FIRE_PER_LEVEL * level;
}

void GameModel::shoot_trigger() {
  if (game_over || game_clear) return;
  const double now = clock_();
  if (weapon_level == 3) {
    if (beam_active) return;
    if (now >= beam_cooldown_end) {
      beam_active = true;
      beam_end_time = now + BEAM_FIRING_S;
      return;
    }
    // Overheated: the space bar fires ordinary single shots meanwhile.
  }
  const std::size_t limit = weapon_level == 2 ? 8 : 5;
  if (bullets.size() >= limit) return;
  if (weapon_level == 2) {
    bullets.push_back(Bullet{player_x + 5, player_y});
    bullets.push_back(Bullet{player_x + 40, player_y});
  } else {
    bullets.push_back(Bullet{player_x + 22, player_y});
  }
}

void GameModel::damage_player(int dmg) {
  lives = std::max(0, lives - dmg);
  weapon_level = 1;
  beam_active = false;
  update_lives();
  canvas_bg = FLASH_BG;
  host_.arm_timer(DAMAGE_FLASH_MS, [this] { canvas_bg = CANVAS_BG; });
  if (lives <= 0) game_over_seq();
}

void GameModel::game_over_seq() { game_over = true; }

void GameModel::level_up() {
  if (is_leveling_up) return;
  is_leveling_up = true;
  level += 1;
  update_level();
  _add_score(2000);
  show_message(level_message(level), LEVEL_MESSAGE_TEXT, WAVE_PAUSE_MS);
  // Not cancelled by a restart: it builds the wave of whatever level is current then.
  host_.arm_timer(WAVE_PAUSE_MS, [this] { spawn_enemies(); });
}

void GameModel::do_game_clear_seq() {
  if (game_clear) return;
  game_clear = true;
  msg_data.reset();
  ending.anim_last_tick = clock_();
  if (boss) {
    const double cx = boss->x + boss->w / 2;
    const double cy = boss->y + boss->h / 2;
    for (int i = 0; i < 5; ++i) {
      const int dx = random_.integer(-50, 50);
      const int dy = random_.integer(-50, 50);
      spawn_explosion(cx + dx, cy + dy);
    }
  }
  _add_score(100000);
  boss.reset();
  enemy_bullets.clear();
  bullets.clear();
}

void GameModel::restart_game() {
  if (retry_btn_window) {
    host_.remove_retry_button();
    retry_btn_window = false;
  }
  game_over = false;
  game_clear = false;
  score = 0;
  level = 1;
  lives = 3;
  weapon_level = 1;
  ending.anim_en_disp.clear();
  ending.anim_jp_disp.clear();
  ending.anim_state = ANIM_WAITING;
  update_score();
  update_lives();
  update_level();
  init_game_objects();
  spawn_enemies();
  update_loop();
}

void GameModel::close() { game_over = true; }

const MessageData* GameModel::current_message(double now) {
  if (!msg_data) return nullptr;
  if (now < msg_data->ts) return &*msg_data;
  msg_data.reset();
  return nullptr;
}

std::optional<double> GameModel::overheat_remaining(double now) const {
  if (weapon_level != 3 || beam_active) return std::nullopt;
  const double remain = beam_cooldown_end - now;
  if (remain > 0) return remain;
  return std::nullopt;
}

}  // namespace lumivane::blinkstorm
