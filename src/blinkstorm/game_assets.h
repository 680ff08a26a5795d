// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <memory>
#include <vector>

#include "imaging/image_ops.h"

namespace lumivane::blinkstorm {

// Every picture of the game, each loaded once and resized to its exact size; a null image
// stands for a file that is missing or unreadable, and the painter draws a shape instead.
struct GameImages {
  QImage img_bg_normal;
  QImage img_bg_boss;
  QImage img_player;
  QImage img_enemy;
  QImage img_bullet;
  QImage img_ufo;
  QImage img_explosion;
  QImage img_logo;
  std::vector<QImage> boss_rotations;  // 36 turns of 10 degrees, or none
  QImage img_heart;
  QImage img_power;
  QImage img_beam_item;
};

// The `assets` folder found beside the program or in the working directory.
std::filesystem::path default_asset_dir();

GameImages load_game_images(const std::filesystem::path& asset_dir);
// The same, loaded once and shared by every open game window that uses `asset_dir` (the
// boss turns alone take tens of megabytes); loaded afresh once all those windows closed.
std::shared_ptr<const GameImages> shared_game_images(const std::filesystem::path& asset_dir);

// The picture `name` resized to `size` and ready to draw, or a null image.
QImage load_img(const std::filesystem::path& asset_dir, const char* name, QSize size);
// The same picture resized but kept for further work (the boss turns), or an empty one.
RgbaImage load_pil_img(const std::filesystem::path& asset_dir, const char* name, QSize size);
std::vector<QImage> make_boss_rotations(const RgbaImage& boss);

}  // namespace lumivane::blinkstorm
