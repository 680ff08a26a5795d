// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/record_bar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "engine/lumivane_engine.h"
#include "engine/recording_text.h"
#include "fonts/faces.h"
#include "ui/file_dialogs.h"
#include "ui/shortcut_keys.h"
#include "ui/panels/elided_label.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// The size and the count follow the writer, which empties its buffer four times a second.
constexpr int REFRESH_MS = 250;
constexpr const char* EXTENSION = "pcapng";
const QString RECORD_TEXT = "&Record";  // Alt+R
const QString STOP_TEXT = "Stop &Recording";
const QString IDLE_TEXT = "Not recording";

}  // namespace

QString default_recording_path(const QDateTime& now) {
  return QDir(documents_folder()).filePath("lumivane-" + now.toString("yyyy-MM-dd-HHmmss") + "." + EXTENSION);
}

QString ask_for_recording_name(QWidget* parent, const QString& suggested) {
  // The recording refuses an existing name itself, with a message; the dialog's offer to
  // replace the file would promise what it does not do.
  QString name = ask_save_file(parent, "Record to", suggested, "Packet captures (*.pcapng)",
                               QFileDialog::DontConfirmOverwrite);
  if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QString(".") + EXTENSION;
  return name;
}

RecordBar::RecordBar(LumivaneEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
  setObjectName("record_bar");
  setStyleSheet(QString("#record_bar { background: %1; }").arg(BG_DARK));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 4, 10, 4);
  layout->setSpacing(8);

  auto* caption = new QLabel("CAPTURE", this);
  caption->setFont(ui_font(Face::Arial, 8));
  caption->setStyleSheet(QString("color: %1;").arg(TEXT_NOTE));
  layout->addWidget(caption);

  btn_record = new QPushButton(RECORD_TEXT, this);
  btn_record->setFont(ui_font(Face::Arial, 9, true));
  btn_record->setFixedWidth(char_width(*btn_record, 15) + 12);
  btn_record->setCursor(Qt::PointingHandCursor);
  btn_record->setEnabled(false);
  set_plain_tooltip(*btn_record, with_key("While the monitor runs, record every datagram it receives into a pcapng file; "
                                  "Alt+R too",
                                  KEY_RECORD));
  connect(btn_record, &QPushButton::clicked, this, [this] { toggle(); });
  layout->addWidget(btn_record);

  label_record = new ElidedLabel(this);
  label_record->setFont(ui_font(Face::Arial, 9));
  label_record->setStyleSheet(QString("color: %1;").arg(TEXT_CAPTION));
  // "Recording saved: /home/…/show.pcapng (259 datagrams, 148 KiB)": the counts stay.
  label_record->set_elide_mode(Qt::ElideMiddle);
  label_record->set_whole_text(IDLE_TEXT);
  layout->addWidget(label_record, 1);

  refresh_timer_ = new QTimer(this);
  refresh_timer_->setInterval(REFRESH_MS);
  connect(refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
  show_recording(false);
}

void RecordBar::show_running(bool running) {
  // A focused button that is disabled hands the keyboard on down the tab chain, into the
  // panels, which would scroll: the window takes it, as it does from STOP.
  if (!running && btn_record->hasFocus()) window()->setFocus(Qt::OtherFocusReason);
  // A replay plays a capture already: nothing to record.
  btn_record->setEnabled(running && !engine_.capture_player());
  if (running) look_for_interrupted();
  refresh();
}

void RecordBar::look_for_interrupted() { engine_.recover_interrupted_recordings({documents_folder().toStdString()}); }

void RecordBar::toggle() {
  if (engine_.recording_progress()) {
    engine_.stop_recording();
    refresh();
    return;
  }
  look_for_interrupted();
  const QString path = choose_(window(), default_recording_path(QDateTime::currentDateTime()));
  if (path.isEmpty()) return;  // cancelled
  if (const auto refused = engine_.start_recording(path.toStdString())) {
    label_record->set_whole_text(outside_text(*refused));
    return;
  }
  refresh();
}

// Follows the engine, which may have ended the recording itself: STOP, or a disk that
// refused. A stopped recording's file is saved on the recording's own thread: the bar says
// so until the engine has said what came of it.
void RecordBar::refresh() {
  const auto progress = engine_.recording_progress();
  const auto saving = engine_.recording_saving();
  if (progress) {
    label_record->set_whole_text("REC  " + outside_text(recording_progress_text(*progress)));
  } else if (saving) {
    label_record->set_whole_text("Saving " + outside_text(*saving) + "...");
  } else if (following_) {
    label_record->set_whole_text(outside_text(engine_.recording_outcome().value_or("")));
  }
  if (progress.has_value() != recording_shown_) show_recording(progress.has_value());
  following_ = progress || saving;
  if (following_ && !refresh_timer_->isActive()) {
    refresh_timer_->start();
  } else if (!following_) {
    refresh_timer_->stop();
  }
}

void RecordBar::show_recording(bool recording) {
  recording_shown_ = recording;
  btn_record->setText(recording ? STOP_TEXT : RECORD_TEXT);
  // Flat buttons have no frame to show the keyboard's focus in: a light one is drawn.
  btn_record->setStyleSheet(
      flat_button_style(recording ? COLOR_STOP : BG_FIELD, TEXT_RUN_BUTTON, btn_record->font()) +
      QString("QPushButton:focus { border: 1px solid %1; } QPushButton:disabled { color: %2; }")
          .arg(TEXT_BRIGHT, TEXT_DISABLED));
}

}  // namespace lumivane
