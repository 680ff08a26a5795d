// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_assets.h"

#include <QImageReader>
#include <map>
#include <mutex>
#include <system_error>

#include "blinkstorm/game_look.h"
#include "blinkstorm/game_types.h"
#include "imaging/qt_image.h"
#include "platform/resource_path.h"

namespace lumivane::blinkstorm {

namespace fs = std::filesystem;

namespace {

QImage read_picture(const fs::path& asset_dir, const char* name) {
  std::error_code error;
  const fs::path file = asset_dir / name;
  if (!fs::is_regular_file(file, error)) return {};
  QImageReader reader(QString::fromStdString(file.string()));
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

fs::path default_asset_dir() { return resource_path("assets"); }

RgbaImage load_pil_img(const fs::path& asset_dir, const char* name, QSize size) {
  const QImage picture = read_picture(asset_dir, name);
  if (picture.isNull()) return {};
  return resize_lanczos(to_rgba(picture), size.width(), size.height());
}

QImage load_img(const fs::path& asset_dir, const char* name, QSize size) {
  QImage image = to_qimage(load_pil_img(asset_dir, name, size));
  // A picture without a single see-through pixel (the backgrounds) can then be drawn as a
  // plain copy instead of a blend.
  if (!image.isNull() && image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied)) {
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((row[x] >> 24) != 0xFF) {
          opaque = false;
          break;
        }
      }
    }
    if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  }
  return image;
}

std::vector<QImage> make_boss_rotations(const RgbaImage& boss) {
  std::vector<QImage> frames;
  if (boss.empty()) return frames;
  frames.reserve(BOSS_FRAMES);
  for (int i = 0; i < BOSS_FRAMES; ++i) {
    QImage frame = to_qimage(rotate_expand_nearest(boss, i * 10.0));
    if (frame.isNull()) return {};
    frames.push_back(std::move(frame));
  }
  return frames;
}

GameImages load_game_images(const fs::path& asset_dir) {
  GameImages images;
  images.img_bg_normal = load_img(asset_dir, "game_bg.png", {WIDTH, CANVAS_H});
  images.img_bg_boss = load_img(asset_dir, "game_bg_boss.png", {WIDTH, CANVAS_H});
  images.img_player = load_img(asset_dir, "game_player.png", {PLAYER_W, PLAYER_H});
  images.img_enemy = load_img(asset_dir, "game_enemy.png", {ENEMY_SIZE, ENEMY_SIZE});
  images.img_bullet = load_img(asset_dir, "game_bullet.png", {6, 18});
  images.img_ufo = load_img(asset_dir, "game_ufo.png", {UFO_W, UFO_H});
  images.img_explosion = load_img(asset_dir, "game_explosion.png", {64, 64});
  images.img_logo = load_img(asset_dir, "logo.png", {200, 50});
  images.boss_rotations = make_boss_rotations(load_pil_img(asset_dir, "game_boss.png", {BOSS_W, BOSS_H}));
  images.img_heart = load_img(asset_dir, "game_heart.png", {30, 30});
  images.img_power = load_img(asset_dir, "game_power.png", {30, 30});
  images.img_beam_item = load_img(asset_dir, "game_beam.png", {30, 30});
  return images;
}

std::shared_ptr<const GameImages> shared_game_images(const fs::path& asset_dir) {
  static std::mutex mutex;
  static std::map<fs::path, std::weak_ptr<const GameImages>> open;
  const std::lock_guard lock(mutex);
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  auto& entry = open[asset_dir];
  if (auto images = entry.lock()) return images;
  auto images = std::make_shared<const GameImages>(load_game_images(asset_dir));
  entry = images;
  return images;
}

}  // namespace lumivane::blinkstorm
