// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "blinkstorm/game_driver.h"
#include "blinkstorm/game_model.h"
#include "blinkstorm/game_texts.h"

namespace lumivane::blinkstorm {
namespace {

using testing::Game;

std::string hearts(int count) { return lives_text(count); }

TEST(Ship, StopsAtTheEdgesAndHoldsWithBothArrows) {
  struct Case {
    const char* name;
    bool left;
    bool right;
    int start_x;
    int ticks;
    int expected_x;
  };
  const Case cases[] = {
      {"left from 375 stops at -1", true, false, 375, 60, -1},
      {"right from 375 stops at 751", false, true, 375, 60, 751},
      {"both hold still", true, true, 375, 10, 375},
      {"both from -1 step once to 7", true, true, -1, 1, 7},
      {"both from -1 then stay at 7", true, true, -1, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.model.player_x = c.start_x;
    game.model.keys = {c.left, c.right};
    game.host.ticks(c.ticks);
    EXPECT_EQ(game.model.player_x, c.expected_x);
  }
}

TEST(Shooting, LimitIsTestedBeforeAddingSoTwinShotsReachNine) {
  struct Case {
    const char* name;
    int weapon;
    bool overheated;
    int in_flight;
    std::vector<int> added_x;
  };
  const Case cases[] = {
      {"single below limit", 1, false, 4, {397}},
      {"single at limit", 1, false, 5, {}},
      {"twin with 7 in flight adds two", 2, false, 7, {380, 415}},
      {"twin with 8 in flight adds none", 2, false, 8, {}},
      {"overheated beam fires a single shot", 3, true, 4, {397}},
      {"overheated beam keeps the single limit", 3, true, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.weapon_level = c.weapon;
    if (c.overheated) m.beam_cooldown_end = game.host.now + 2.0;
    m.bullets.assign(static_cast<std::size_t>(c.in_flight), Bullet{0, 500});
    m.shoot_trigger();
    ASSERT_EQ(m.bullets.size(), c.in_flight + c.added_x.size());
    for (std::size_t i = 0; i < c.added_x.size(); ++i) {
      EXPECT_EQ(m.bullets[static_cast<std::size_t>(c.in_flight) + i], (Bullet{c.added_x[i], 790}));
    }
    EXPECT_FALSE(m.beam_active);
  }
}

TEST(Shooting, DoesNothingAfterTheGameEnded) {
  Game game;
  game.model.game_clear = true;
  game.model.shoot_trigger();
  game.model.game_clear = false;
  game.model.game_over = true;
  game.model.shoot_trigger();
  EXPECT_TRUE(game.model.bullets.empty());
}

TEST(Beam, FiresThreeSecondsThenOverheatsFiveAndABeamItemEndsTheOverheat) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.weapon_level = 3;

  const double start = game.host.now;
  m.shoot_trigger();
  ASSERT_TRUE(m.beam_active);
  EXPECT_DOUBLE_EQ(m.beam_end_time, start + 3.0);
  m.shoot_trigger();  // while firing a press does nothing
  EXPECT_DOUBLE_EQ(m.beam_end_time, start + 3.0);
  EXPECT_TRUE(m.bullets.empty());
  EXPECT_FALSE(m.overheat_remaining(game.host.now));

  while (m.beam_active) game.tick();
  EXPECT_GT(game.host.now, start + 3.0);
  EXPECT_LT(game.host.now, start + 3.0 + 0.021);
  EXPECT_DOUBLE_EQ(m.beam_cooldown_end, game.host.now + 5.0);
  EXPECT_NEAR(*m.overheat_remaining(game.host.now), 5.0, 1e-9);
  EXPECT_EQ(overheat_text(*m.overheat_remaining(game.host.now + 1.64)), "OVERHEAT 3.4s");

  m.shoot_trigger();  // overheated: one ordinary shot
  EXPECT_FALSE(m.beam_active);
  ASSERT_EQ(m.bullets.size(), 1u);

  m.items.push_back(Item{400, 805, ItemType::beam});
  game.tick();
  EXPECT_EQ(m.weapon_level, 3);
  EXPECT_EQ(m.beam_cooldown_end, 0);
  EXPECT_FALSE(m.overheat_remaining(game.host.now));
  m.shoot_trigger();
  EXPECT_TRUE(m.beam_active);

  // A hit stops the firing beam without an overheat.
  m.damage_player(1);
  EXPECT_FALSE(m.beam_active);
  EXPECT_EQ(m.beam_cooldown_end, 0);
  EXPECT_EQ(m.weapon_level, 1);
}

TEST(Beam, ANewWaveStopsItWithoutOverheatAndKeepsTheWeapon) {
  Game game;
  GameModel& m = game.model;
  m.weapon_level = 3;
  m.shoot_trigger();
  m.spawn_enemies();
  EXPECT_FALSE(m.beam_active);
  EXPECT_EQ(m.weapon_level, 3);
  m.shoot_trigger();
  EXPECT_TRUE(m.beam_active);
}

TEST(Items, PickUpEffectsAndTheirTexts) {
  struct Case {
    const char* name;
    ItemType type;
    int weapon_before;
    bool overheated;
    int lives_after;
    int weapon_after;
    const char* text;
    const char* color;
  };
  const Case cases[] = {
      {"heart adds a life beyond three", ItemType::heart, 1, false, 4, 1, "HP UP!", "#00ff00"},
      {"power lowers the beam weapon to twin", ItemType::power, 3, false, 3, 2, "POWER UP!", "#00ffff"},
      {"beam ends an overheat", ItemType::beam, 3, true, 3, 3, "ULTRA BEAM!", "#ff0088"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.weapon_level = c.weapon_before;
    if (c.overheated) m.beam_cooldown_end = game.host.now + 4.0;
    m.items.push_back(Item{400, 805, c.type});
    game.tick();
    EXPECT_TRUE(m.items.empty());
    EXPECT_EQ(m.lives, c.lives_after);
    EXPECT_EQ(game.host.lives_label, hearts(c.lives_after));
    EXPECT_EQ(m.weapon_level, c.weapon_after);
    if (c.type == ItemType::beam) {
      EXPECT_EQ(m.beam_cooldown_end, 0);
    }
    ASSERT_EQ(m.pickup_texts.size(), 1u);
    EXPECT_EQ(m.pickup_texts[0].text, c.text);
    EXPECT_EQ(m.pickup_texts[0].color, c.color);
    EXPECT_EQ(m.pickup_texts[0].x, 400);
    EXPECT_EQ(m.pickup_texts[0].y, 810);
    game.host.run_ms(990);
    EXPECT_EQ(m.pickup_texts.size(), 1u);
    game.host.run_ms(20);
    EXPECT_TRUE(m.pickup_texts.empty());
  }
}

TEST(Items, PickUpNeedsTheStrictInsideAndMissedItemsLeaveAtTheBottom) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.items = {Item{375, 805, ItemType::heart}, Item{425, 805, ItemType::heart},
             Item{400, 825, ItemType::heart}, Item{100, 856, ItemType::power},
             Item{200, 855, ItemType::power}};
  game.tick();
  EXPECT_EQ(m.lives, 3);
  EXPECT_EQ(m.items, (std::vector<Item>{{375, 810, ItemType::heart},
                                        {425, 810, ItemType::heart},
                                        {400, 830, ItemType::heart},
                                        {200, 860, ItemType::power}}));
}

struct BossCase {
  const char* name;
  double hp;
  double x;
  int dir;
  double expected_x;
  int expected_dir;
  bool spins;
  double expected_angle;  // after a spin
  std::vector<int> integers;
  std::vector<double> reals;
  std::vector<EnemyBullet> volley;
};

TEST(Boss, PhaseThresholdsBelongToThePhaseBelow) {
  const std::pair<double, BossPhase> cases[] = {
      {1.0, BossPhase::Sweep}, {0.81, BossPhase::Sweep}, {0.8, BossPhase::Fan},      {0.51, BossPhase::Fan},
      {0.5, BossPhase::Chase}, {0.21, BossPhase::Chase}, {0.2, BossPhase::Frenzy},   {0.0, BossPhase::Frenzy},
      {-0.5, BossPhase::Frenzy},
  };
  for (const auto& [ratio, phase] : cases) {
    SCOPED_TRACE(ratio);
    EXPECT_EQ(boss_phase(ratio), phase);
  }
}

TEST(Boss, PhasesByRatioWithTheirMovesAndVolleys) {
  // Muzzle of a boss at x 250: (400, 280); the ship stands at (375, 790).
  const double aim = std::sqrt(25.0 * 25.0 + 510.0 * 510.0);
  const BossCase cases[] = {
      {"ratio 1.0 is phase 1", 350, 250, 1, 254, 1, false, 0, {}, {}, {{350, 280, -2, 8}, {450, 280, 2, 8}}},
      {"phase 1 bounces past 500 without pulling back",
       350,
       498,
       1,
       502,
       -1,
       false,
       0,
       {},
       {},
       {{598, 280, -2, 8}, {698, 280, 2, 8}}},
      {"ratio exactly 0.8 is phase 2",
       280,
       250,
       1,
       256,
       1,
       false,
       0,
       {},
       {},
       {{400, 260, -5, 7}, {400, 260, -2.5, 7}, {400, 260, 0, 7}, {400, 260, 2.5, 7}, {400, 260, 5, 7}}},
      {"ratio exactly 0.5 is phase 3 and spins",
       175,
       250,
       1,
       247,
       1,
       true,
       340,
       {},
       {},
       {{400, 280, -25 / aim * 9, 510 / aim * 9}}},
      {"phase 3 walks right towards a ship beyond its middle",
       175,
       100,
       -1,
       103,
       -1,
       true,
       340,
       {},
       {},
       {{250, 280, 125 / std::sqrt(125.0 * 125.0 + 510.0 * 510.0) * 9,
         510 / std::sqrt(125.0 * 125.0 + 510.0 * 510.0) * 9}}},
      {"ratio exactly 0.2 is phase 4",
       70,
       250,
       1,
       258,
       1,
       true,
       334,
       {5, -3, 20},
       {0.5, -0.25, 1.0},
       {{405, 280, -3.5, 12}, {397, 280, -0.25, 12}, {420, 280, 5, 12}}},
  };
  for (const BossCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.boss = Boss{c.x, 60, 300, 220, c.hp, 350, c.dir, 0};
    game.random.uniforms = {0.999, 0.0};  // no item, then the fire chance succeeds
    game.random.integers.assign(c.integers.begin(), c.integers.end());
    game.random.reals.assign(c.reals.begin(), c.reals.end());
    game.tick();
    ASSERT_TRUE(m.boss);
    EXPECT_DOUBLE_EQ(m.boss->x, c.expected_x);
    EXPECT_EQ(m.boss->dir, c.expected_dir);
    if (c.spins) {
      EXPECT_DOUBLE_EQ(m.boss->angle, c.expected_angle);
    } else {
      EXPECT_DOUBLE_EQ(m.boss->angle, std::sin(3.0 * game.host.now) * 20.0);
    }
    ASSERT_EQ(m.enemy_bullets.size(), c.volley.size());
    for (std::size_t i = 0; i < c.volley.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(m.enemy_bullets[i].x, c.volley[i].x);
      EXPECT_DOUBLE_EQ(m.enemy_bullets[i].y, c.volley[i].y);
      EXPECT_DOUBLE_EQ(m.enemy_bullets[i].vx, c.volley[i].vx);
      EXPECT_DOUBLE_EQ(m.enemy_bullets[i].vy, c.volley[i].vy);
    }
  }
}

TEST(Boss, PhaseFourCountsShotsBeforeTheVolleyAfterTheChance) {
  for (const int in_flight : {99, 100}) {
    SCOPED_TRACE(in_flight);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.boss = Boss{250, 60, 300, 220, 10, 350, 1, 0};
    m.enemy_bullets.assign(static_cast<std::size_t>(in_flight), EnemyBullet{10, 10, 0, 0});
    // No item, the fire chance succeeds, no UFO: had the count been tested first, the
    // UFO would have taken the succeeding draw.
    game.random.uniforms = {0.999, 0.0, 0.999};
    game.tick();
    EXPECT_EQ(m.enemy_bullets.size(), in_flight == 99 ? 102u : 100u);
    EXPECT_TRUE(game.random.uniforms.empty());
    EXPECT_FALSE(m.ufo);
  }
}

TEST(Boss, ItemDropsAndSpinAngleWrapsIntoTheCircle) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.boss = Boss{250, 60, 300, 220, 100, 350, 1, 5};
  game.random.uniforms = {0.0, 0.5};  // an item drops, r = 0.5 makes it "power"
  game.random.integers = {600};
  game.tick();
  EXPECT_EQ(m.items, (std::vector<Item>{{600, -20, ItemType::power}}));
  // 5 - (10 + (1 - 100/350) * 20) is negative and wraps into [0, 360).
  EXPECT_NEAR(m.boss->angle, 360.0 + 5 - (10 + (1 - 100.0 / 350) * 20), 1e-9);
}

TEST(Boss, BeamAndShotDamage) {
  struct Case {
    const char* name;
    int weapon;
    bool beam;
    double boss_x;
    double expected_hp;
  };
  const Case cases[] = {
      {"twin shot takes 2", 2, false, 250, 348},
      {"single shot takes 1", 1, false, 250, 349},
      {"beam takes 0.5 whatever the height", 3, true, 250, 349.5},
      {"beam touching the right edge still hits", 3, true, 81, 349.5},
      {"beam beside the boss misses", 3, true, 80, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.weapon_level = c.weapon;
    // The boss moves 4 to the right before the hits: x1 of the beam is 385.
    m.boss = Boss{c.boss_x, 60, 300, 220, 350, 350, 1, 0};
    if (c.beam) {
      m.shoot_trigger();
    } else {
      m.bullets = {Bullet{400, 215}};
    }
    game.tick();
    EXPECT_DOUBLE_EQ(m.boss->hp, c.expected_hp);
  }
}

TEST(Hits, ShotsNeedTheStrictInsideWhileTheBeamHitsOnTouch) {
  struct Case {
    const char* name;
    bool beam;
    Bullet shot;  // where the shot is tested, after its move
    double enemy_x;
    int enemy_y;
    bool destroyed;
  };
  const Case cases[] = {
      {"shot on the left edge", false, {100, 120}, 100, 100, false},
      {"shot on the right edge", false, {148, 120}, 100, 100, false},
      {"shot on the top edge", false, {120, 100}, 100, 100, false},
      {"shot on the bottom edge", false, {120, 148}, 100, 100, false},
      {"shot just inside", false, {101, 147}, 100, 100, true},
      {"beam touching the enemy's right edge", true, {}, 337, 100, true},
      {"beam a pixel left of it", true, {}, 336, 100, false},
      {"beam touching the enemy's left edge", true, {}, 415, 100, true},
      {"beam a pixel right of it", true, {}, 416, 100, false},
      {"beam reaching an enemy's top at the ship", true, {}, 380, 790, true},
      {"beam ending above an enemy", true, {}, 380, 791, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.enemy_speed = 0;
    m.enemies = {Enemy{c.enemy_x, c.enemy_y, 1}};
    if (c.beam) {
      m.weapon_level = 3;
      m.shoot_trigger();
    } else {
      m.bullets = {Bullet{c.shot.x, c.shot.y + 15}};
    }
    game.tick();
    EXPECT_EQ(m.enemies.empty(), c.destroyed);
    EXPECT_EQ(m.score, c.destroyed ? 20 : 0);
    if (c.destroyed) {
      EXPECT_EQ(m.explosions, (std::vector<Explosion>{{c.enemy_x + 24, c.enemy_y + 24.0, 15}}));
      EXPECT_EQ(game.host.score_label, "SCORE: 20");
      EXPECT_EQ(m.bullets.empty(), true);
    }
  }
}

TEST(Hits, AShotHitsTheFirstEnemyInListOrderOnlyAndScoresByLevel) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.level = 2;
  m.enemy_speed = 0;
  m.enemies = {Enemy{100, 100, 1}, Enemy{110, 100, 1}};
  m.bullets = {Bullet{120, 135}};
  game.tick();
  EXPECT_EQ(m.enemies, (std::vector<Enemy>{{110, 100, 1}}));
  EXPECT_EQ(m.score, 40);
}

TEST(Hits, UfoByShotAndByBeamScoresAThousand) {
  for (const bool beam : {false, true}) {
    SCOPED_TRACE(beam ? "beam" : "shot");
    Game game;
    game.clear_field();
    GameModel& m = game.model;
    m.ufo = Ufo{370, 50, 1};  // moves to 375 first
    if (beam) {
      m.weapon_level = 3;
      m.shoot_trigger();
    } else {
      m.bullets = {Bullet{400, 75}};
    }
    game.tick();
    EXPECT_FALSE(m.ufo);
    EXPECT_EQ(m.score, 1000);
    EXPECT_EQ(m.explosions, (std::vector<Explosion>{{400, 62, 15}}));
  }
}

TEST(Ship, AtMostOneEnemyShotHitsPerTickInsideTheOpenHitBox) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  const EnemyBullet edge{385, 810, 0, 0};  // on the hit box's left edge: a miss
  m.enemy_bullets = {edge, {400, 810, 0, 0}, {401, 811, 0, 0}};
  game.tick();
  EXPECT_EQ(m.lives, 2);
  EXPECT_EQ(m.enemy_bullets, (std::vector<EnemyBullet>{edge, {401, 811, 0, 0}}));
}

TEST(EnemyShots, LeaveOnlyAtTheLeftRightAndBottomEdges) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.enemy_bullets = {{0.5, 300, -1, 0}, {800, 300, 0, 0},  {799, 300, 2, 0},
                     {100, 855, 0, 6},  {100, 850, 0, 10}, {100, -80, 0, -5}};
  game.tick();
  EXPECT_EQ(m.enemy_bullets,
            (std::vector<EnemyBullet>{{800, 300, 0, 0}, {100, 860, 0, 10}, {100, -85, 0, -5}}));
}

TEST(Ufo, LeavesBeyondTheEdgesAndIsNotReplacedInTheSameTick) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.ufo = Ufo{846, 50, 1};
  game.random.uniforms = {0.0, 0.7};
  game.tick();
  EXPECT_FALSE(m.ufo);
  EXPECT_EQ(game.random.uniforms.size(), 2u);
  game.tick();  // starts now, and the second draw sends it leftwards from 840
  ASSERT_TRUE(m.ufo);
  EXPECT_EQ(m.ufo->x, 840);
  EXPECT_EQ(m.ufo->dir, -1);
  EXPECT_EQ(m.ufo->y, 50);
}

TEST(Formation, TurnsAndDropsTogetherWhenOneEnemyPassesAnEdge) {
  struct Case {
    const char* name;
    std::vector<Enemy> before;
    std::vector<Enemy> after;
  };
  const Case cases[] = {
      {"right edge passed",
       {{749, 100, 1}, {300, 100, 1}, {400, 160, 1}},
       {{752.5, 120, -1}, {303.5, 120, -1}, {403.5, 180, -1}}},
      {"left edge passed", {{300, 100, -1}, {2, 100, -1}}, {{296.5, 120, 1}, {-1.5, 120, 1}}},
      {"exactly on 752 is no turn", {{748.5, 100, 1}, {300, 100, 1}}, {{752, 100, 1}, {303.5, 100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.clear_field();
    game.model.enemy_speed = 3.5;
    game.model.enemies = c.before;
    game.tick();
    EXPECT_EQ(game.model.enemies, c.after);
  }
}

TEST(Formation, ReachingTheBottomLineEndsTheGameInTheSameTick) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.enemy_speed = 3.5;
  m.enemies = {{100, 700, 1}, {749, 745, 1}, {300, 745, 1}};
  game.random.uniforms = {0.999, 0.0, 0.0};  // item chance; fire and UFO must not be drawn
  const int draws = game.host.draws;
  game.tick();
  EXPECT_EQ(m.enemies, (std::vector<Enemy>{{103.5, 720, -1}, {752.5, 765, -1}, {303.5, 745, 1}}));
  EXPECT_EQ(game.random.uniforms.size(), 2u);
  EXPECT_EQ(m.lives, 0);
  EXPECT_EQ(game.host.lives_label, "");
  EXPECT_TRUE(m.game_over);
  EXPECT_EQ(game.host.draws, draws + 1);
  EXPECT_EQ(game.host.retry_created, 1);
  EXPECT_TRUE(m.retry_btn_window);

  game.tick();  // the loop stops without drawing or re-arming
  EXPECT_EQ(game.host.draws, draws + 1);
  EXPECT_FALSE(game.host.tick_armed());
}

TEST(Formation, AnEnemyChosenAtRandomFiresFromItsBottomMiddle) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.enemy_speed = 0;
  m.fire_rate = 0.02;
  m.enemies = {{100, 60, 1}, {200, 115, 1}};
  game.random.uniforms = {0.999, 0.01};
  game.random.choices = {1};
  game.tick();
  EXPECT_EQ(m.enemy_bullets, (std::vector<EnemyBullet>{{224, 163, 0, 8}}));
}

TEST(Levels, WavesByLevel) {
  struct Case {
    int level;
    std::size_t enemies;
    double speed;
    double fire;
  };
  for (const Case c : {Case{1, 30, 3.5, 0.015}, Case{2, 40, 4.0, 0.02}, Case{13, 80, 9.5, 0.075}}) {
    SCOPED_TRACE(c.level);
    Game game;
    GameModel& m = game.model;
    m.level = c.level;
    m.spawn_enemies();
    ASSERT_EQ(m.enemies.size(), c.enemies);
    for (std::size_t i = 0; i < c.enemies; ++i) {
      const int r = static_cast<int>(i / 10);
      const int col = static_cast<int>(i % 10);
      EXPECT_EQ(m.enemies[i], (Enemy{110.0 + 60 * col, 60 + 55 * r, 1}));
    }
    EXPECT_DOUBLE_EQ(m.enemy_speed, c.speed);
    EXPECT_DOUBLE_EQ(m.fire_rate, c.fire);
    EXPECT_FALSE(m.boss);
    EXPECT_FALSE(m.is_boss_stage);
  }

  Game game;
  GameModel& m = game.model;
  m.level = 3;
  m.bullets = {Bullet{1, 1}};
  m.items = {Item{1, 1, ItemType::heart}};
  m.spawn_enemies();
  ASSERT_TRUE(m.boss);
  EXPECT_EQ(m.boss->x, 250);
  EXPECT_EQ(m.boss->y, 60);
  EXPECT_EQ(m.boss->w, 300);
  EXPECT_EQ(m.boss->h, 220);
  EXPECT_EQ(m.boss->hp, 350);
  EXPECT_EQ(m.boss->max_hp, 350);
  EXPECT_EQ(m.boss->dir, 1);
  EXPECT_TRUE(m.enemies.empty() && m.bullets.empty() && m.items.empty());
  EXPECT_TRUE(m.is_boss_stage);
  ASSERT_TRUE(m.msg_data);
  EXPECT_EQ(m.msg_data->text, "WARNING!\nGIANT BOSS!");
  EXPECT_EQ(m.msg_data->color, "red");
  EXPECT_DOUBLE_EQ(m.msg_data->ts, game.host.now + 4.0);
}

TEST(Levels, CompletingALevelScoresPausesFourSecondsAndBuildsTheNextWave) {
  Game game;
  GameModel& m = game.model;
  m.enemies.clear();
  game.tick();
  const double completed = game.host.now;
  EXPECT_EQ(m.level, 2);
  EXPECT_EQ(m.score, 2000);
  EXPECT_EQ(game.host.level_label, "LV: 2");
  EXPECT_EQ(game.host.score_label, "SCORE: 2000");
  EXPECT_TRUE(m.is_leveling_up);
  ASSERT_TRUE(m.msg_data);
  EXPECT_EQ(m.msg_data->text, "LEVEL 2");
  EXPECT_EQ(m.msg_data->color, "cyan");
  EXPECT_DOUBLE_EQ(m.msg_data->ts, completed + 4.0);

  game.host.run_until(completed + 3.99);
  EXPECT_EQ(m.level, 2);  // one level up only, however many ticks find the field empty
  EXPECT_TRUE(m.enemies.empty());
  EXPECT_TRUE(m.current_message(game.host.now));
  game.host.run_until(completed + 4.0);
  EXPECT_EQ(m.enemies.size(), 40u);
  EXPECT_FALSE(m.is_leveling_up);
  EXPECT_FALSE(m.current_message(completed + 4.0));
  EXPECT_FALSE(m.msg_data);
}

TEST(Clear, DestroyingTheBossScoresExplodesAndEmptiesTheShots) {
  Game game;
  game.clear_field();
  GameModel& m = game.model;
  m.score = 500;
  m.boss = Boss{250, 60, 300, 220, 1, 350, 1, 0};
  m.ufo = Ufo{600, 50, 1};
  // The first shot ends the boss; the second, gone from the list with the clear, still
  // meets the UFO.
  m.bullets = {Bullet{400, 215}, Bullet{620, 75}};
  m.enemy_bullets = {{100, 100, 0, 0}};
  m.show_message("LEVEL 3", "cyan", 4000);
  game.random.integers = {-50, 50, 10, -10, 0, 0, 50, 50, -50, -50};
  game.tick();

  EXPECT_TRUE(m.game_clear);
  EXPECT_FALSE(m.boss);
  EXPECT_TRUE(m.bullets.empty());
  EXPECT_TRUE(m.enemy_bullets.empty());
  EXPECT_FALSE(m.msg_data);
  EXPECT_EQ(m.score, 500 + 100000 + 1000);
  EXPECT_EQ(game.host.score_label, "SCORE: 101500");
  EXPECT_DOUBLE_EQ(m.ending.anim_last_tick, game.host.now);
  // The boss moved to 258 in this tick (phase 4): centre (408, 170).
  EXPECT_EQ(
      m.explosions,
      (std::vector<Explosion>{
          {358, 220, 15}, {418, 160, 15}, {408, 170, 15}, {458, 220, 15}, {358, 120, 15}, {630, 62, 15}}));

  // From now on only the ending runs: nothing moves, the loop keeps drawing.
  const auto stars = m.stars;
  const auto explosions = m.explosions;
  m.keys.left = true;
  const int draws = game.host.draws;
  game.host.ticks(10);
  EXPECT_EQ(m.stars, stars);
  EXPECT_EQ(m.explosions, explosions);
  EXPECT_EQ(m.player_x, 375);
  EXPECT_EQ(game.host.draws, draws + 10);
  EXPECT_EQ(game.host.retry_created, 0);
}

TEST(Damage, TakesLivesNeverBelowZeroAndFlashesTheCanvas) {
  Game game;
  GameModel& m = game.model;
  m.weapon_level = 2;
  m.damage_player(1);
  EXPECT_EQ(m.lives, 2);
  EXPECT_EQ(m.weapon_level, 1);
  EXPECT_EQ(game.host.lives_label, hearts(2));
  EXPECT_EQ(m.canvas_bg, "#550000");
  game.host.run_ms(90);
  EXPECT_EQ(m.canvas_bg, "#550000");
  game.host.run_ms(20);
  EXPECT_EQ(m.canvas_bg, "#050505");
  EXPECT_FALSE(m.game_over);

  m.damage_player(999);
  EXPECT_EQ(m.lives, 0);
  EXPECT_EQ(game.host.lives_label, "");
  EXPECT_TRUE(m.game_over);
  EXPECT_EQ(lives_text(3), "\u2764\uFE0F\u2764\uFE0F\u2764\uFE0F");
}

TEST(Restart, StartsLevelOneButLeavesTheWaveTimerTheMessageAndTheSlide) {
  Game game;
  GameModel& m = game.model;
  m.enemies.clear();
  game.tick();  // level 2 is announced and its wave armed
  const double wave_due = game.host.now + 4.0;
  const MessageData message = *m.msg_data;
  m.damage_player(999);
  game.host.ticks(2);
  ASSERT_TRUE(m.retry_btn_window);
  ASSERT_FALSE(game.host.tick_armed());

  m.restart_game();
  EXPECT_EQ(game.host.retry_removed, 1);
  EXPECT_FALSE(m.retry_btn_window);
  EXPECT_FALSE(m.game_over);
  EXPECT_EQ(m.level, 1);
  EXPECT_EQ(m.lives, 3);
  EXPECT_EQ(m.score, 0);
  EXPECT_EQ(game.host.score_label, "SCORE: 0");
  EXPECT_EQ(game.host.level_label, "LV: 1");
  EXPECT_EQ(game.host.lives_label, hearts(3));
  EXPECT_EQ(m.enemies.size(), 30u);
  EXPECT_TRUE(game.host.tick_armed());
  ASSERT_TRUE(m.msg_data);
  EXPECT_EQ(m.msg_data->text, message.text);
  EXPECT_DOUBLE_EQ(m.msg_data->ts, message.ts);

  // The old wave timer still fires and builds the wave of the level at that moment.
  m.enemies.resize(3);
  game.host.run_until(wave_due - 0.001);
  EXPECT_EQ(m.enemies.size(), 3u);
  game.host.run_until(wave_due);
  EXPECT_EQ(m.enemies.size(), 30u);
  EXPECT_EQ(m.level, 1);
}

TEST(Restart, ARunningSlideGoesOnTowardsItsTarget) {
  Game game;
  GameModel& m = game.model;
  m.level = 3;
  m.spawn_enemies();
  game.host.ticks(10);
  ASSERT_TRUE(m.bg_transition);
  EXPECT_EQ(m.bg_slide_y, 150);
  m.damage_player(999);
  game.host.ticks(2);
  m.restart_game();
  // The formation asks for the background still shown, so the slide to the boss
  // picture runs on (and the restart's own tick moves it).
  EXPECT_TRUE(m.bg_transition);
  EXPECT_EQ(m.next_bg_img, BgImage::boss);
  EXPECT_EQ(m.bg_slide_y, 180);
}

TEST(Backgrounds, BossWaveSlidesOnlyBetweenDifferentPictures) {
  struct Case {
    const char* name;
    BgImage normal;
    BgImage boss;
    bool slides;
    BgImage shown_after;
  };
  const Case cases[] = {
      {"both present", BgImage::normal, BgImage::boss, true, BgImage::boss},
      {"no pictures at all", BgImage::empty, BgImage::empty, false, BgImage::empty},
      {"boss picture missing", BgImage::normal, BgImage::empty, false, BgImage::normal},
      {"formation picture missing", BgImage::empty, BgImage::boss, true, BgImage::boss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(c.normal, c.boss);
    GameModel& m = game.model;
    EXPECT_EQ(m.current_bg_img, c.normal);
    EXPECT_FALSE(m.bg_transition);
    m.level = 3;
    m.spawn_enemies();
    EXPECT_EQ(m.bg_transition, c.slides);
    game.host.ticks(57);
    EXPECT_EQ(m.bg_transition, c.slides);  // 57 steps of 15 are 855: one more to go
    game.host.ticks(1);
    EXPECT_FALSE(m.bg_transition);
    EXPECT_EQ(m.bg_slide_y, 0);
    EXPECT_EQ(m.current_bg_img, c.shown_after);
  }
}

TEST(Backgrounds, ARestartAfterTheBossWaveSlidesBackToAMissingFormationPicture) {
  Game game(BgImage::empty, BgImage::boss);
  GameModel& m = game.model;
  m.level = 3;
  m.spawn_enemies();
  game.host.ticks(58);
  ASSERT_EQ(m.current_bg_img, BgImage::boss);
  m.damage_player(999);
  game.host.ticks(2);
  m.restart_game();
  EXPECT_TRUE(m.bg_transition);
  EXPECT_EQ(m.next_bg_img, BgImage::empty);
  game.host.ticks(57);
  EXPECT_EQ(m.current_bg_img, BgImage::empty);
  EXPECT_FALSE(m.is_boss_stage);
}

TEST(Backgrounds, AskingForTheShownPictureLeavesARunningSlideWhileANewTargetRestartsIt) {
  Game game;
  GameModel& m = game.model;
  m.trigger_bg_slide(BgImage::boss);
  game.host.ticks(4);
  EXPECT_EQ(m.bg_slide_y, 60);
  m.trigger_bg_slide(BgImage::normal);
  EXPECT_TRUE(m.bg_transition);
  EXPECT_EQ(m.bg_slide_y, 60);
  EXPECT_EQ(m.next_bg_img, BgImage::boss);
  m.trigger_bg_slide(BgImage::empty);
  EXPECT_EQ(m.bg_slide_y, 0);
  EXPECT_EQ(m.next_bg_img, BgImage::empty);
}

TEST(Stars, FallByTheirSizeAndWrapToTheTop) {
  Game game;
  GameModel& m = game.model;
  m.stars = {{10, 100, 3}, {20, 859, 2}, {30, 859, 1}};
  game.random.integers = {444};
  game.tick();
  EXPECT_EQ(m.stars, (std::vector<Star>{{10, 103, 3}, {444, 0, 2}, {30, 860, 1}}));
}

}  // namespace
}  // namespace lumivane::blinkstorm
