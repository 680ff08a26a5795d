// SPDX-License-Identifier: Apache-2.0
// One game tick plus one full draw of the busiest scene the rules allow: 40 enemies,
// 9 player shots, 100 enemy shots, the boss, the firing beam, explosions, UFO and items,
// painted as the window paints it (scene layer, then background colour, layer and texts);
// and one tick of the ending drawn over that scene.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "blinkstorm/ending_script.h"
#include "blinkstorm/game_assets.h"
#include "blinkstorm/game_model.h"
#include "blinkstorm/game_painter.h"

namespace {

using namespace lumivane::blinkstorm;

class PaintingHost : public GameHost {
 public:
  std::function<void()> on_draw;
  void draw() override { on_draw(); }
  void arm_tick(int) override {}
  void arm_timer(int, std::function<void()>) override {}
  void create_retry_button() override {}
  void remove_retry_button() override {}
  void set_score_label(const std::string&) override {}
  void set_level_label(const std::string&) override {}
  void set_lives_label(const std::string&) override {}
};

std::filesystem::path asset_dir() {
  const std::filesystem::path source = BLINKSTORM_SOURCE_ASSETS;
  return std::filesystem::exists(source / "game_bg.png") ? source : default_asset_dir();
}

// A model with a window's drawing: the scene layer, then background colour, layer and texts.
struct PaintedGame {
  GameImages images = load_game_images(asset_dir());
  GamePainter painter;
  StdRandomSource random{7};
  PaintingHost host;
  double now = 1000.0;
  GameModel model{host, random, [this] { return now; }, BgImage::normal, BgImage::boss};
  QImage layer{WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied};
  QImage screen{WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied};

  PaintedGame() {
    host.on_draw = [this] {
      layer.fill(Qt::transparent);
      {
        QPainter p(&layer);
        painter.paint_scene(p, model, images, random, now);
      }
      QPainter p(&screen);
      p.fillRect(QRect(0, 0, WIDTH, CANVAS_H), to_qcolor(model.canvas_bg));
      p.drawImage(QPoint(0, 0), layer);
      painter.paint_pickup_texts(p, model);
    };
  }
};

// The busiest scene: a boss wave with a 40-enemy formation drawn over it.
struct BusiestScene {
  std::vector<Enemy> enemies;
  std::vector<Bullet> bullets;
  std::vector<EnemyBullet> enemy_bullets;
  std::vector<Explosion> explosions;
  Boss boss{250, 60, BOSS_W, BOSS_H, 300, 350, 1, 0};

  explicit BusiestScene(GameModel& model) {
    model.level = 2;
    model.spawn_enemies();
    enemies = model.enemies;
    for (int i = 0; i < 9; ++i) bullets.push_back({60 + i * 80, 400 + i * 30});
    for (int i = 0; i < 100; ++i)
      enemy_bullets.push_back({20.0 + (i % 25) * 30, 320.0 + (i / 25) * 100, 0.5, 1});
    for (int i = 0; i < 8; ++i) explosions.push_back({100.0 + i * 80, 300, 15});
    model.weapon_level = 3;
    model.ufo = Ufo{200, 50, 1};
    model.items = {{100, 200, ItemType::heart}, {300, 250, ItemType::power}, {500, 300, ItemType::beam}};
    model.pickup_texts.push_back({1, 400, 700, "POWER UP!", "#00ffff"});
    model.player_x = 700;  // the beam sweeps the right of the field and keeps the formation whole
  }
  void restore(GameModel& model, double now) const {
    model.enemies = enemies;
    model.bullets = bullets;
    model.enemy_bullets = enemy_bullets;
    model.explosions = explosions;
    model.boss = boss;
    model.beam_active = true;
    model.beam_end_time = now + 10;
  }
};

void BM_BusiestTickAndDraw(benchmark::State& state) {
  PaintedGame game;
  if (game.images.boss_rotations.empty()) state.SkipWithError("pictures not found");
  GameModel& model = game.model;
  const BusiestScene scene(model);
  model.show_message("WARNING!\nGIANT BOSS!", "red", 1'000'000);

  for (auto _ : state) {
    scene.restore(model, game.now);
    model.is_leveling_up = true;
    game.now += 0.02;
    model.update_loop();
    benchmark::DoNotOptimize(game.screen.constBits());
  }
  state.counters["enemies"] = static_cast<double>(scene.enemies.size());
}
BENCHMARK(BM_BusiestTickAndDraw)->Unit(benchmark::kMillisecond);

// One tick of the ending over the same scene: the last scene stays under the overlay and
// the texts type out a character per tick. Should cost no more than a tick of play, so
// that the ticks keep their 20 ms and the logo shows on time.
void BM_EndingTickAndDraw(benchmark::State& state) {
  PaintedGame game;
  if (game.images.boss_rotations.empty()) state.SkipWithError("pictures not found");
  GameModel& model = game.model;
  const BusiestScene scene(model);
  scene.restore(model, game.now);
  model.score = 123450;
  model.game_clear = true;
  const std::u32string english(ENDING_EN);
  const std::u32string japanese(ENDING_JP);
  std::size_t typed = 0;

  for (auto _ : state) {
    // Half the English typed and the Japanese typing, one character further each tick.
    ++typed;
    model.ending.anim_state = ANIM_JAPANESE;
    model.ending.anim_en_disp = english;
    model.ending.anim_jp_disp = japanese.substr(0, typed % japanese.size());
    model.ending.anim_char_idx = model.ending.anim_jp_disp.size();
    model.ending.anim_last_tick = game.now;
    game.now += 0.02;
    model.update_loop();
    benchmark::DoNotOptimize(game.screen.constBits());
  }
}
BENCHMARK(BM_EndingTickAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
