// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "blinkstorm/game_assets.h"
#include "blinkstorm/game_host.h"
#include "blinkstorm/game_model.h"
#include "blinkstorm/game_painter.h"
#include "blinkstorm/random_source.h"
#include "core/clock.h"

class QLabel;
class QTimer;

namespace lumivane::blinkstorm {

class GameCanvas;

// The address of the maker's contact page that the ending's logo opens.
const char* link_url();

// The process's one pseudo-random source, shared by every game window (all on the
// user-interface thread).
RandomSource& shared_random();

struct GameOptions {
  std::filesystem::path asset_dir = default_asset_dir();
  SecondsClock clock = steady_seconds;
  RandomSource* random = nullptr;             // shared_random() when none
  std::function<void(const QUrl&)> open_url;  // the desktop's browser when none
};

// One game in a window of its own beside the main window: information bar, canvas, keys,
// timers and pictures around the rules of GameModel. The window owns everything of its
// game; closing it deletes it, and with it every pending timer.
class BlinkstormGame : public QWidget, private GameHost {
  Q_OBJECT

 public:
  explicit BlinkstormGame(QWidget* parent, GameOptions options = {});
  ~BlinkstormGame() override;

  GameModel& model() { return *model_; }
  const GameImages& images() const { return *images_; }
  QPushButton* retry_button() const { return retry_btn_; }
  QWidget* canvas() const;
  QLabel* score_label() const { return lbl_score_; }
  QLabel* level_label() const { return lbl_level_; }
  QLabel* lives_label() const { return lbl_lives_; }

  // The canvas as it shows now: background colour, last drawn scene, pick-up texts.
  QImage canvas_image() const;
  void render_canvas(QPainter& painter) const;

  void open_link();
  // The ending's logo link: hand over the logo only; a click on logo or text opens it.
  void pointer_moved(QPoint position);
  void pointer_pressed(QPoint position);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void draw() override;
  void arm_tick(int delay_ms) override;
  void arm_timer(int delay_ms, std::function<void()> action) override;
  void create_retry_button() override;
  void remove_retry_button() override;
  void set_score_label(const std::string& text) override;
  void set_level_label(const std::string& text) override;
  void set_lives_label(const std::string& text) override;

  void build_info_bar();
  bool link_shown() const;
  void stop_timers();

  GameOptions options_;
  RandomSource& random_;
  std::shared_ptr<const GameImages> images_;  // shared with the other open game windows
  GamePainter painter_;
  QImage frame_;                    // the scene of the last draw, transparent where nothing covers the canvas
  QObject* timer_owner_ = nullptr;  // parent of every pending timer; deleted on close
  QTimer* tick_timer_ = nullptr;
  QWidget* f_info_ = nullptr;
  QLabel* lbl_score_ = nullptr;
  QLabel* lbl_level_ = nullptr;
  QLabel* lbl_lives_ = nullptr;
  GameCanvas* canvas_ = nullptr;
  QPointer<QPushButton> retry_btn_;
  std::unique_ptr<GameModel> model_;
};

}  // namespace lumivane::blinkstorm
