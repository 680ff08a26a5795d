// SPDX-License-Identifier: Apache-2.0
// One game tick plus one full draw of the busiest scene the rules allow: 40 enemies,
// 9 player shots, 100 enemy shots, the boss, the firing beam, explosions, UFO and items,
// painted as the window paints it (scene layer, then background colour, layer and texts).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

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

void BM_BusiestTickAndDraw(benchmark::State& state) {
  const GameImages images = load_game_images(asset_dir());
  if (images.boss_rotations.empty()) state.SkipWithError("pictures not found");
  GamePainter painter;
  StdRandomSource random(7);
  PaintingHost host;
  double now = 1000.0;
  GameModel model(
      host, random, [&now] { return now; }, BgImage::normal, BgImage::boss);

  QImage layer(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
  QImage screen(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
  host.on_draw = [&] {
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

  // The scene: a boss wave with a 40-enemy formation drawn over it.
  model.level = 2;
  model.spawn_enemies();
  const std::vector<Enemy> enemies = model.enemies;
  std::vector<Bullet> bullets;
  for (int i = 0; i < 9; ++i) bullets.push_back({60 + i * 80, 400 + i * 30});
  std::vector<EnemyBullet> enemy_bullets;
  for (int i = 0; i < 100; ++i)
    enemy_bullets.push_back({20.0 + (i % 25) * 30, 320.0 + (i / 25) * 100, 0.5, 1});
  std::vector<Explosion> explosions;
  for (int i = 0; i < 8; ++i) explosions.push_back({100.0 + i * 80, 300, 15});
  const Boss boss{250, 60, BOSS_W, BOSS_H, 300, 350, 1, 0};
  model.weapon_level = 3;
  model.ufo = Ufo{200, 50, 1};
  model.items = {{100, 200, ItemType::heart}, {300, 250, ItemType::power}, {500, 300, ItemType::beam}};
  model.show_message("WARNING!\nGIANT BOSS!", "red", 1'000'000);
  model.pickup_texts.push_back({1, 400, 700, "POWER UP!", "#00ffff"});
  model.player_x = 700;  // the beam sweeps the right of the field and keeps the formation whole

  for (auto _ : state) {
    model.enemies = enemies;
    model.bullets = bullets;
    model.enemy_bullets = enemy_bullets;
    model.explosions = explosions;
    model.boss = boss;
    model.beam_active = true;
    model.beam_end_time = now + 10;
    model.is_leveling_up = true;
    now += 0.02;
    model.update_loop();
    benchmark::DoNotOptimize(screen.constBits());
  }
  state.counters["enemies"] = static_cast<double>(enemies.size());
}
BENCHMARK(BM_BusiestTickAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
