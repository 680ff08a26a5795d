// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace lumivane {

class CapturePlayer;
class ElidedLabel;
class LumivaneEngine;

// "Replay": opens a packet capture and plays it into the monitor, with play and pause,
// the speed, loop, a position slider and the capture's time. The replay itself runs in
// the engine; this shows its status a few times a second and passes the operator's
// changes on.
class ReplaySection : public QGroupBox {
 public:
  // `open` replays a file (the window's, so that a run is stopped first); the section
  // asks the engine for the player under way.
  ReplaySection(LumivaneEngine& engine, std::function<void(const std::string&)> open, QWidget* parent);

  // Asks for a capture with the file dialog and replays it.
  void choose_file();
  // Reads the player's status into the controls.
  void show_status();

  QPushButton* btn_open = nullptr;
  QPushButton* btn_play = nullptr;
  QComboBox* combo_speed = nullptr;
  QCheckBox* chk_loop = nullptr;
  QSlider* slider_position = nullptr;
  QLabel* lbl_position = nullptr;
  QLabel* lbl_clock = nullptr;
  ElidedLabel* lbl_file = nullptr;

 private:
  void toggle_play();
  void apply_speed();
  void seek_to_slider();

  LumivaneEngine& engine_;
  std::function<void(const std::string&)> open_;
  QTimer* refresh_ = nullptr;
};

}  // namespace lumivane
