// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace lumivane {

class CapturePlayer;
class ElidedLabel;
class LumivaneEngine;

// "Replay": opens a packet capture and plays it into the monitor, with play and pause,
// the speed, loop, a position slider and the capture's time. The replay itself runs in
// the engine; this shows its status a few times a second while one runs and passes the operator's
// changes on.
class ReplaySection : public QGroupBox {
 public:
  // `open` replays a file (the window's, so that a run is stopped first); `interface`
  // answers the chosen "My IP:" address, which a capture sent onto the network leaves
  // from. The section asks the engine for the players under way.
  ReplaySection(LumivaneEngine& engine, std::function<std::optional<std::string>(const std::string&)> open,
                std::function<std::string()> interface, QWidget* parent);

  // Asks for a capture with the file dialog and replays it.
  void choose_file();
  // Replays `path` with the speed and loop shown, as a file chosen in the dialog: a capture
  // dropped on the window and one named on the command line come here. Why not, when the
  // file cannot be replayed.
  std::optional<std::string> open_capture(const QString& path);
  // Reads the player's status into the controls, and reads it again a few times a second
  // while a replay is under way.
  void show_status();
  // Asks for a capture, warns what sending it means and, once confirmed, sends it onto
  // the network; while one is being sent, stops it.
  void send_or_stop();
  // Asks the operator to confirm a send; a test replaces it.
  std::function<bool(const QString& question)> confirm;

  QPushButton* btn_open = nullptr;
  QPushButton* btn_play = nullptr;
  QComboBox* combo_speed = nullptr;
  QCheckBox* chk_loop = nullptr;
  QSlider* slider_position = nullptr;
  QLabel* lbl_position = nullptr;
  // "Playing", "Paused at 00:12.3": what the play button's click would change.
  ElidedLabel* lbl_state = nullptr;
  QLabel* lbl_clock = nullptr;
  ElidedLabel* lbl_file = nullptr;
  QLineEdit* entry_send_to = nullptr;
  QPushButton* btn_send = nullptr;
  QLabel* lbl_sending = nullptr;

 private:
  void toggle_play();
  void apply_speed();
  void seek_to_slider();
  void paint_status();

  LumivaneEngine& engine_;
  std::function<std::optional<std::string>(const std::string&)> open_;
  std::function<std::string()> interface_;
  QTimer* refresh_ = nullptr;
};

}  // namespace lumivane
