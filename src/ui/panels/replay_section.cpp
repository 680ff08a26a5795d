// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/replay_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/capture_player.h"
#include "display/replay_text.h"
#include "engine/lumivane_engine.h"
#include "ui/file_dialogs.h"
#include "ui/shortcut_keys.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/section_frame.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

// Steps of the position slider: a tenth of a percent of the capture.
constexpr int SLIDER_STEPS = 1000;
constexpr int STATUS_INTERVAL_MS = 200;
const QString CAPTURE_FILTER = "Packet captures (*.pcapng *.pcap *.cap *.ntar);;All files (*)";

}  // namespace

ReplaySection::ReplaySection(LumivaneEngine& engine, std::function<std::optional<std::string>(const std::string&)> open,
                             std::function<std::string()> interface, QWidget* parent)
    : QGroupBox(parent), engine_(engine), open_(std::move(open)), interface_(std::move(interface)) {
  confirm = [this](const QString& question) { return ask_plain(this, "Send onto the network?", question); };
  style_section(*this, "Replay", quiet_section_look());
  QWidget* body = section_body(*this, 0);
  QVBoxLayout* column = section_column(body);
  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(5, 5, 5, 2);
  controls->setSpacing(5);
  column->addLayout(controls);
  const QFont font = ui_font(Face::Arial, 9);

  btn_open = new QPushButton("Open Capture…", body);
  btn_play = new QPushButton("Pause", body);
  for (QPushButton* button : {btn_open, btn_play}) {
    button->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, font));
    controls->addWidget(button);
  }
  btn_play->setFixedWidth(char_width(*btn_play, 6) + 10);
  set_plain_tooltip(*btn_open, with_key("Replay a pcap or pcapng capture into the monitor, as if it were live (a capture "
                                "dropped on the window opens too)",
                                KEY_OPEN_CAPTURE));
  set_plain_tooltip(*btn_play, "Play or pause the replay");
  combo_speed = new QComboBox(body);
  for (const ReplaySpeed& speed : replay_speeds()) combo_speed->addItem(QString::fromStdString(speed.text));
  combo_speed->setCurrentIndex(REPLAY_SPEED_REAL_TIME);
  combo_speed->setAccessibleName("Replay speed");
  set_plain_tooltip(*combo_speed, "How fast the capture plays, from a quarter of its pace to as fast as possible");
  controls->addWidget(combo_speed);
  chk_loop = check_button("Loop", TEXT_CAPTION, font, body);
  set_plain_tooltip(*chk_loop, "Start again from the beginning at the end");
  controls->addWidget(chk_loop);
  lbl_state = new ElidedLabel(body);
  lbl_state->setFont(font);
  lbl_state->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(TEXT_BRIGHT));
  controls->addWidget(lbl_state, 1);

  slider_position = new QSlider(Qt::Horizontal, body);
  slider_position->setRange(0, SLIDER_STEPS);
  slider_position->setPageStep(SLIDER_STEPS / 20);
  slider_position->setAccessibleName("Replay position");
  set_plain_tooltip(*slider_position, "Where the replay stands; drag it, or arrow and page keys");
  auto* slider_row = new QHBoxLayout;
  slider_row->setContentsMargins(5, 0, 5, 0);
  slider_row->addWidget(slider_position);
  column->addLayout(slider_row);

  auto* info = new QHBoxLayout;
  info->setContentsMargins(5, 2, 5, 5);
  lbl_file = new ElidedLabel(body);
  lbl_file->setFont(font);
  lbl_file->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(TEXT_MUTED));
  lbl_position = caption("", TEXT_BRIGHT, font, body);
  lbl_position->setMinimumWidth(char_width(*lbl_position, 21));  // "1:02:03.4 / 1:02:03.4"
  lbl_clock = caption("", TEXT_CAPTION, font, body);
  lbl_clock->setMinimumWidth(char_width(*lbl_clock, 25));  // "2026-12-16 03:15:37.1 UTC"
  for (QLabel* label : {lbl_position, lbl_clock}) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  info->addWidget(lbl_file, 1);
  info->addWidget(lbl_position);
  info->addWidget(lbl_clock);
  column->addLayout(info);

  auto* network = new QHBoxLayout;
  network->setContentsMargins(5, 2, 5, 5);
  network->setSpacing(5);
  btn_send = new QPushButton("Send to Network…", body);
  btn_send->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, font));
  set_plain_tooltip(*btn_send, "Send a capture's Art-Net and sACN datagrams onto the network out of the chosen address, "
                       "after a warning you confirm");
  network->addWidget(btn_send);
  network->addWidget(caption("To:", TEXT_CAPTION, font, body));
  entry_send_to = new QLineEdit(body);
  entry_send_to->setPlaceholderText("captured destinations");
  entry_send_to->setFont(font);
  entry_send_to->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: none; }").arg(BG_FIELD, TEXT_BRIGHT));
  entry_send_to->setFixedWidth(char_width(*entry_send_to, 20));
  entry_send_to->setAccessibleName("Send to");
  set_plain_tooltip(*entry_send_to, "Empty: the destinations the capture holds; else one unicast address for all");
  network->addWidget(entry_send_to);
  lbl_sending = caption("", TEXT_CAPTION, font, body);
  network->addWidget(lbl_sending, 1);
  column->addLayout(network);
  connect(btn_send, &QPushButton::clicked, this, [this] { send_or_stop(); });

  connect(btn_open, &QPushButton::clicked, this, [this] { choose_file(); });
  connect(btn_play, &QPushButton::clicked, this, [this] { toggle_play(); });
  connect(combo_speed, &QComboBox::currentIndexChanged, this, [this] { apply_speed(); });
  connect(chk_loop, &QCheckBox::toggled, this, [this](bool loop) {
    if (CapturePlayer* player = engine_.capture_player()) player->set_loop(loop);
  });
  // A drag seeks where it is let go; keys and clicks on the groove seek at once.
  connect(slider_position, &QSlider::sliderReleased, this, [this] { seek_to_slider(); });
  connect(slider_position, &QSlider::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove) QTimer::singleShot(0, this, [this] { seek_to_slider(); });
  });

  refresh_ = new QTimer(this);
  refresh_->setInterval(STATUS_INTERVAL_MS);
  connect(refresh_, &QTimer::timeout, this, [this] { show_status(); });
  show_status();
}

void ReplaySection::choose_file() {
  const QString path = ask_open_file(this, "Open a capture to replay", CAPTURE_FILTER);
  if (path.isEmpty()) return;
  open_capture(path);
}

std::optional<std::string> ReplaySection::open_capture(const QString& path) {
  auto refused = open_(path.toStdString());
  // The new player takes the speed and loop shown.
  apply_speed();
  if (CapturePlayer* player = engine_.capture_player()) player->set_loop(chk_loop->isChecked());
  show_status();
  return refused;
}

void ReplaySection::send_or_stop() {
  if (engine_.network_replay()) {
    engine_.stop_sending_capture();
    show_status();
    return;
  }
  const QString path = ask_open_file(this, "Open a capture to send onto the network", CAPTURE_FILTER);
  if (path.isEmpty()) return;
  const std::string destination = entry_send_to->text().trimmed().toStdString();
  const int index = combo_speed->currentIndex();
  const auto factor = index >= 0 && index < static_cast<int>(replay_speeds().size())
                          ? replay_speeds()[static_cast<std::size_t>(index)].factor
                          : std::optional<double>(1.0);
  const QString question =
      QString("Send every Art-Net and sACN datagram of\n%1\nout of %2 to %3, at %4?\n\nEvery device on that network "
              "takes them as if the console sent them: lights will change.")
          .arg(outside_text(path.toStdString()), QString::fromStdString(interface_()),
               destination.empty() ? QString("the destinations the capture holds (broadcast and multicast included)")
                                   : outside_text(destination),
               combo_speed->currentText());
  if (!confirm(question)) return;
  engine_.send_capture(path.toStdString(), interface_(), destination, factor);
  show_status();
}

void ReplaySection::toggle_play() {
  CapturePlayer* player = engine_.capture_player();
  if (!player) return;
  // The click does what the button said when it was clicked, not what the player's state
  // became since: the end of the read through the file starts the play it had asked for.
  if (btn_play->text() == "Pause") {
    player->pause();
  } else {
    player->play();
  }
  show_status();
}

void ReplaySection::apply_speed() {
  CapturePlayer* player = engine_.capture_player();
  const int index = combo_speed->currentIndex();
  if (!player || index < 0 || index >= static_cast<int>(replay_speeds().size())) return;
  const ReplaySpeed& speed = replay_speeds()[static_cast<std::size_t>(index)];
  player->set_fastest(!speed.factor);
  if (speed.factor) player->set_speed(*speed.factor);
}

void ReplaySection::seek_to_slider() {
  CapturePlayer* player = engine_.capture_player();
  if (!player) return;
  const PlayerStatus status = player->status();
  if (status.scanning || status.empty) return;
  player->seek(replay_slider_time(slider_position->sliderPosition(), status.first_ns, status.last_ns, SLIDER_STEPS));
}

void ReplaySection::show_status() {
  paint_status();
  // Only a replay under way changes the status by itself; without one the section keeps
  // the program asleep.
  const bool replaying = engine_.capture_player() != nullptr || engine_.network_replay() != nullptr;
  if (replaying && !refresh_->isActive()) {
    refresh_->start();
  } else if (!replaying && refresh_->isActive()) {
    refresh_->stop();
  }
}

void ReplaySection::paint_status() {
  if (NetworkReplay* sending = engine_.network_replay()) {
    btn_send->setText("Stop Sending");
    const PlayerStatus status = sending->player().status();
    lbl_sending->setText(status.scanning ? "Reading…"
                         : status.at_end
                             ? QString("Sent %1").arg(sending->sent())
                             : QString("Sending %1").arg(QString::fromStdString(
                                   replay_position_text(status.position_ns, status.first_ns, status.last_ns))));
  } else {
    btn_send->setText("Send to Network…");
    lbl_sending->clear();
  }
  const CapturePlayer* player = engine_.capture_player();
  for (QWidget* control : std::initializer_list<QWidget*>{btn_play, slider_position}) {
    control->setEnabled(player != nullptr);
  }
  if (!player) {
    btn_play->setText("Play");
    lbl_state->set_whole_text("");
    lbl_position->setText("--:--.- / --:--.-");
    lbl_clock->clear();
    lbl_file->set_whole_text("No capture open");
    return;
  }
  const PlayerStatus status = player->status();
  const ReplayStateText state =
      replay_state_text({status.scanning, status.empty, status.playing, status.at_end, status.position_ns, status.first_ns});
  btn_play->setText(QString::fromStdString(state.button));
  btn_play->setEnabled(state.button_enabled);
  lbl_state->set_whole_text(QString::fromStdString(state.state));
  lbl_file->set_whole_text(outside_text(player->path()));
  if (status.scanning || status.empty) {
    lbl_position->setText(status.scanning ? "Reading…" : "Nothing to play");
    lbl_clock->clear();
    return;
  }
  lbl_position->setText(QString::fromStdString(replay_position_text(status.position_ns, status.first_ns, status.last_ns)));
  lbl_clock->setText(QString::fromStdString(capture_time_text(status.position_ns)));
  if (!slider_position->isSliderDown()) {
    const QSignalBlocker quiet(slider_position);
    slider_position->setValue(replay_slider_value(status.position_ns, status.first_ns, status.last_ns, SLIDER_STEPS));
  }
}

}  // namespace lumivane
