// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

namespace lumivane::blinkstorm {

// Geometry of the game window, fixed for its life. Positions are canvas pixels, origin at
// the top-left corner of the canvas; speeds are pixels per tick.
inline constexpr int WIDTH = 800;
inline constexpr int HEIGHT = 900;
inline constexpr int CANVAS_H = HEIGHT - 40;
inline constexpr int ENEMY_SIZE = 48;
inline constexpr int BOSS_W = 300;
inline constexpr int BOSS_H = 220;
inline constexpr int PLAYER_W = 50;
inline constexpr int PLAYER_H = 40;
inline constexpr int UFO_W = 50;
inline constexpr int UFO_H = 25;

inline constexpr int TICK_MS = 20;
inline constexpr int SLIDE_STEP = 15;
inline constexpr int SHIP_SPEED = 8;
inline constexpr int SHOT_SPEED = 15;
inline constexpr double BEAM_FIRING_S = 3.0;
inline constexpr double BEAM_OVERHEAT_S = 5.0;
inline constexpr double BEAM_BOSS_DAMAGE = 0.5;
inline constexpr int ITEM_FALL = 5;
inline constexpr int PICKUP_TEXT_MS = 1000;
inline constexpr int EXPLOSION_LIFE = 15;
inline constexpr int FORMATION_DROP = 20;
inline constexpr int BOTTOM_LINE = CANVAS_H - 100;
inline constexpr double FORMATION_ITEM_CHANCE = 0.002;
inline constexpr double BOSS_ITEM_CHANCE = 0.008;
inline constexpr double UFO_START_CHANCE = 0.005;
inline constexpr int UFO_SPEED = 5;
inline constexpr int DAMAGE_FLASH_MS = 100;
inline constexpr int WAVE_PAUSE_MS = 4000;
inline constexpr int MESSAGE_MS = 2000;
inline constexpr int MAX_ENEMY_SHOTS_PHASE_4 = 100;


// A background picture as the rules see it: which one, or none when its file could not be
// loaded. Two missing pictures are the same background, so no slide runs between them.
enum class BgImage { empty, normal, boss };

enum class ItemType { heart, power, beam };

struct Star {
  int x = 0;
  int y = 0;
  int s = 1;  // size in pixels and fall speed, 1 to 3
  friend bool operator==(const Star&, const Star&) = default;
};

// Top-left corner of a 48 x 48 box; x turns fractional as the formation moves.
struct Enemy {
  double x = 0;
  int y = 0;
  int dir = 1;
  friend bool operator==(const Enemy&, const Enemy&) = default;
};

// A player shot; its top-left point is also the point that hits.
struct Bullet {
  int x = 0;
  int y = 0;
  friend bool operator==(const Bullet&, const Bullet&) = default;
};

// An enemy shot by its centre.
struct EnemyBullet {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  friend bool operator==(const EnemyBullet&, const EnemyBullet&) = default;
};

// A falling pick-up by its centre.
struct Item {
  int x = 0;
  int y = 0;
  ItemType type = ItemType::heart;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Explosion {
  double x = 0;
  double y = 0;
  int life = EXPLOSION_LIFE;  // ticks left
  friend bool operator==(const Explosion&, const Explosion&) = default;
};

// The hit box stays w x h whatever frame is drawn; hp turns fractional under the beam.
struct Boss {
  double x = 0;
  int y = 0;
  int w = BOSS_W;
  int h = BOSS_H;
  double hp = 0;
  double max_hp = 0;
  int dir = 1;
  double angle = 0;  // degrees, picks the drawn frame
};

// Top-left corner of a 50 x 25 box.
struct Ufo {
  int x = 0;
  int y = 0;
  int dir = 1;
};

// The timed centre message; `color` is an X11 name or #rrggbb, `ts` the expiry time.
struct MessageData {
  std::string text;
  std::string color;
  double ts = 0;
};

// The text shown where an item was picked up, until its timer removes it.
struct PickupText {
  int id = 0;
  int x = 0;
  int y = 0;
  std::string text;
  std::string color;
};

struct Keys {
  bool left = false;
  bool right = false;
};

}  // namespace lumivane::blinkstorm
