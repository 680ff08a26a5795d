// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QTimer;

namespace lumivane {

class ElidedLabel;
class LumivaneEngine;

// The file a recording goes to, as the operator names it starting from `suggested`; empty
// when the operator cancelled.
using RecordingNameChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
QString ask_for_recording_name(QWidget* parent, const QString& suggested);

// "lumivane-2026-12-16-031500.pcapng" in the user's documents folder (the home folder
// where there is none): a name offered, nothing written until the operator records.
QString default_recording_path(const QDateTime& now);

// The "Record" control under the control bar: usable while the monitor runs live, it asks for
// a file name and records the run into it; while recording it shows the time, the file's
// size and the datagrams recorded (and dropped), while its file is saved that it is, and
// when it is saved, however the recording ended, what came of it.
class RecordBar : public QWidget {
 public:
  explicit RecordBar(LumivaneEngine& engine, QWidget* parent = nullptr);

  // Tests name the file without a dialog.
  void set_name_chooser(RecordingNameChooser choose) { choose_ = std::move(choose); }

  // The window's run switch: STOP has ended any recording by now.
  void show_running(bool running);

  QPushButton* btn_record = nullptr;
  ElidedLabel* label_record = nullptr;

 private:
  void toggle();
  // At START and before the dialog: recordings a killed or crashed run left unsaved, in
  // the folder the dialog suggests and in those recorded into, made visible.
  void look_for_interrupted();
  void refresh();
  void show_recording(bool recording);

  LumivaneEngine& engine_;
  RecordingNameChooser choose_ = ask_for_recording_name;
  QTimer* refresh_timer_ = nullptr;
  bool recording_shown_ = false;
  bool following_ = false;  // recording or saving: the outcome is still to be shown
};

}  // namespace lumivane
