// SPDX-License-Identifier: Apache-2.0
// The window's Replay section as the operator works it: its real file dialog and warning,
// answered as they open; play and pause, the speed and loop; the position slider by the
// keys and the pointer, with the position and the capture's time of day beside it; and a
// capture sent onto the network only once the warning is confirmed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <deque>

#include "app_fixture.h"
#include "capture/capture_player.h"
#include "display/replay_text.h"
#include "engine/network_replay.h"
#include "support/capture_builder.h"
#include "support/peer_fixtures.h"
#include "support/temp_folder.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/replay_section.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::pump_until;

// 2025-12-06 05:46:40 UTC.
constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;
constexpr std::int64_t SECOND_NS = 1'000'000'000;
constexpr int DATAGRAMS = 11;  // one a second: a capture ten seconds long

class ReplaySectionTest : public testing::AppFixture {
 protected:
  ReplaySectionTest() {
    auto* watch = new QTimer(&app_);
    QObject::connect(watch, &QTimer::timeout, [this] { watch_dialogs(); });
    watch->start(10);
    std::vector<testing::CaptureEntry> entries;
    for (int i = 0; i < DATAGRAMS; ++i) {
      entries.push_back({START_NS + i * SECOND_NS, {0x0A000002, 0x0A000003, 6454, wire_.ports[0]},
                         testing::peer_packet("artdmx_len4_255_128_0")});
    }
    testing::write_bytes(capture_, testing::pcapng_bytes(entries));
  }

  // Answers the next modal dialog not yet answered once it shows (the call that opens it
  // waits in its own event loop meanwhile), and again while it stays open: a file dialog
  // still reading its folder may not take the first answer. A dialog no answer waits for
  // is closed. What each was is kept for the test to look at.
  void answer_next_dialog(std::function<void(QWidget*)> answer) { answers_.push_back(std::move(answer)); }
  //
  // An answer may itself open a dialog (a file dialog's accept() warns of a file it cannot
  // find) and wait in that dialog's event loop, where this runs again: such a dialog is
  // noted and closed, and the answer under way is left as it is, to be given again.
  void watch_dialogs() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (answer_running_) {
      if (dialog != answering_.data()) {
        dialogs_ << dialog->metaObject()->className();
        dialog->close();
      }
      return;
    }
    if (dialog != answering_.data()) {
      answering_ = dialog;
      answered_times_ = 0;
      dialogs_ << dialog->metaObject()->className();
      if (answers_.empty()) {
        answer_ = [](QWidget* unexpected) { unexpected->close(); };
      } else {
        answer_ = std::move(answers_.front());
        answers_.pop_front();
      }
    }
    if (++answered_times_ > MOST_ANSWERS) {
      // A dialog that takes no answer fails the test instead of hanging it.
      ADD_FAILURE() << dialog->metaObject()->className() << " took none of " << MOST_ANSWERS << " answers; closed";
      dialog->close();
      return;
    }
    answer_running_ = true;
    answer_(dialog);
    answer_running_ = false;
  }
  // The file dialog, choosing `path`.
  void choose_in_file_dialog(const std::string& path) {
    answer_next_dialog([path](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      const QString chosen = QString::fromStdString(path);
      files->selectFile(chosen);
      // Once the dialog is active its file name field has the focus, and selectFile no
      // longer writes there: the path is typed into it, as the operator would.
      if (auto* name_field = qobject_cast<QLineEdit*>(files->focusWidget())) name_field->setText(chosen);
      static_cast<QDialog*>(files)->accept();  // public there, QFileDialog's own by dispatch
    });
  }
  // The warning before sending, answered with `button`; its text is kept.
  void answer_warning(QMessageBox::StandardButton button) {
    answer_next_dialog([this, button](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      warning_ = box->text();
      box->button(button)->click();
    });
  }

  void press_key(QWidget* widget, Qt::Key key) {
    widget->setFocus();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QApplication::sendEvent(widget, &up);
  }

  PlayerStatus status() { return engine_.capture_player()->status(); }
  // Waits until the player stands at `ns` (a seek goes through the player's thread).
  bool stands_at(std::int64_t ns) {
    return pump_until([&] { return status().position_ns == ns; }, 3000ms);
  }

  ReplaySection& section_ = *panels_.replay;
  testing::TempFolder folder_{"replay-section"};
  const std::string capture_ = folder_.file("show.pcapng");
  std::deque<std::function<void(QWidget*)>> answers_;
  QPointer<QWidget> answering_;
  std::function<void(QWidget*)> answer_;
  bool answer_running_ = false;
  int answered_times_ = 0;
  static constexpr int MOST_ANSWERS = 500;  // five seconds of the watch
  QStringList dialogs_;
  QString warning_;
};

TEST_F(ReplaySectionTest, OpenCapturePlaysTheChosenFileAndPlaySpeedAndLoopSteerIt) {
  EXPECT_FALSE(section_.btn_play->isEnabled());
  EXPECT_FALSE(section_.slider_position->isEnabled());
  EXPECT_EQ(section_.lbl_position->text(), "--:--.- / --:--.-");

  choose_in_file_dialog(capture_);
  press_key(section_.btn_open, Qt::Key_Space);  // the keyboard opens it as well
  ASSERT_EQ(dialogs_, QStringList{"QFileDialog"});
  ASSERT_NE(engine_.capture_player(), nullptr);
  EXPECT_EQ(section_.lbl_file->whole_text(), QString::fromStdString(capture_));
  EXPECT_TRUE(engine_.is_running());
  ASSERT_TRUE(pump_until([&] { return !status().scanning; }));
  // The window's clock stands still: at 1× the replay stays at its first datagram.
  EXPECT_TRUE(status().playing);
  EXPECT_EQ(status().speed, 1.0);
  ASSERT_TRUE(pump_until([&] { return section_.lbl_position->text() == "00:00.0 / 00:10.0"; }))
      << section_.lbl_position->text().toStdString();
  EXPECT_EQ(section_.lbl_clock->text(), "2025-12-06 05:46:40.0 UTC");
  EXPECT_EQ(section_.btn_play->text(), "Pause");

  section_.btn_play->click();
  EXPECT_FALSE(status().playing);
  EXPECT_EQ(section_.btn_play->text(), "Play");
  press_key(section_.btn_play, Qt::Key_Space);
  EXPECT_TRUE(status().playing);
  EXPECT_EQ(section_.btn_play->text(), "Pause");

  // Down from 1×: 2×, then 4×; End: as fast as possible.
  press_key(section_.combo_speed, Qt::Key_Down);
  press_key(section_.combo_speed, Qt::Key_Down);
  EXPECT_EQ(section_.combo_speed->currentText(), "4×");
  EXPECT_EQ(status().speed, 4.0);
  EXPECT_FALSE(status().fastest);

  section_.chk_loop->click();
  EXPECT_TRUE(status().looping);
  section_.chk_loop->click();
  EXPECT_FALSE(status().looping);

  press_key(section_.combo_speed, Qt::Key_End);
  EXPECT_EQ(section_.combo_speed->currentText(), "As fast as possible");
  ASSERT_TRUE(pump_until([&] { return status().at_end; }));
  EXPECT_EQ(status().handed_on, static_cast<std::uint64_t>(DATAGRAMS));
  ASSERT_TRUE(pump_until([&] { return section_.lbl_position->text() == "00:10.0 / 00:10.0"; }))
      << section_.lbl_position->text().toStdString();
  EXPECT_EQ(section_.lbl_clock->text(), "2025-12-06 05:46:50.0 UTC");
  EXPECT_EQ(section_.slider_position->value(), 1000);

  // A capture opened later takes the speed and loop the section shows.
  section_.chk_loop->click();
  choose_in_file_dialog(capture_);
  section_.btn_open->click();
  ASSERT_NE(engine_.capture_player(), nullptr);
  EXPECT_TRUE(status().fastest);
  EXPECT_TRUE(status().looping);

  // A dialog cancelled opens nothing and leaves the replay as it was.
  CapturePlayer* playing = engine_.capture_player();
  answer_next_dialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  section_.btn_open->click();
  EXPECT_EQ(engine_.capture_player(), playing);
}

TEST_F(ReplaySectionTest, TheSliderSeeksByArrowAndPageKeysAndByAClickOnItsGroove) {
  choose_in_file_dialog(capture_);
  section_.btn_open->click();
  ASSERT_NE(engine_.capture_player(), nullptr);
  ASSERT_TRUE(pump_until([&] { return !status().scanning; }));
  section_.btn_play->click();  // paused: the position moves only by the slider
  ASSERT_FALSE(status().playing);
  QSlider& slider = *section_.slider_position;

  // A step is a thousandth of the capture (10 ms of ten seconds), a page a twentieth.
  struct Key {
    Qt::Key key;
    int value;
    std::int64_t ms;  // into the capture
    const char* position;
    const char* clock;
  };
  for (const Key& k : std::vector<Key>{
           {Qt::Key_PageUp, 50, 500, "00:00.5 / 00:10.0", "2025-12-06 05:46:40.5 UTC"},
           {Qt::Key_PageUp, 100, 1000, "00:01.0 / 00:10.0", "2025-12-06 05:46:41.0 UTC"},
           {Qt::Key_Right, 101, 1010, "00:01.0 / 00:10.0", "2025-12-06 05:46:41.0 UTC"},
           {Qt::Key_Left, 100, 1000, "00:01.0 / 00:10.0", "2025-12-06 05:46:41.0 UTC"},
           {Qt::Key_End, 1000, 10000, "00:10.0 / 00:10.0", "2025-12-06 05:46:50.0 UTC"},
           {Qt::Key_PageDown, 950, 9500, "00:09.5 / 00:10.0", "2025-12-06 05:46:49.5 UTC"},
           {Qt::Key_Home, 0, 0, "00:00.0 / 00:10.0", "2025-12-06 05:46:40.0 UTC"},
       }) {
    SCOPED_TRACE(k.position);
    press_key(&slider, k.key);
    EXPECT_EQ(slider.value(), k.value);
    ASSERT_TRUE(stands_at(START_NS + k.ms * 1'000'000)) << status().position_ns - START_NS;
    ASSERT_TRUE(pump_until([&] { return section_.lbl_position->text() == k.position; }))
        << section_.lbl_position->text().toStdString();
    EXPECT_EQ(section_.lbl_clock->text(), k.clock);
  }

  // A click on the groove three quarters along: the handle goes where the style sends it,
  // and the replay follows it there.
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
  const QPoint three_quarters(groove.left() + groove.width() * 3 / 4, groove.center().y());
  testing::press(&slider, three_quarters);
  const int clicked = slider.value();
  EXPECT_GT(clicked, 0) << "the click moved the handle towards it";
  ASSERT_TRUE(stands_at(replay_slider_time(clicked, START_NS, START_NS + 10 * SECOND_NS, 1000)))
      << status().position_ns - START_NS;
  EXPECT_TRUE(pump_until([&] {
    return section_.lbl_position->text().toStdString() ==
           replay_position_text(status().position_ns, START_NS, START_NS + 10 * SECOND_NS);
  }));
}

TEST_F(ReplaySectionTest, SendingAsksFirstAndACancelSendsNothing) {
  // Sent to the address in "To:", each datagram to its own port: a listener there.
  testing::UdpCapture listener(wire_.ports[0]);
  section_.entry_send_to->setText("127.0.0.1");
  section_.combo_speed->setCurrentText("As fast as possible");

  choose_in_file_dialog(capture_);
  answer_warning(QMessageBox::Cancel);
  section_.btn_send->click();
  EXPECT_EQ(dialogs_, (QStringList{"QFileDialog", "QMessageBox"}));
  EXPECT_TRUE(warning_.contains(QString::fromStdString(capture_))) << warning_.toStdString();
  EXPECT_TRUE(warning_.contains("out of 127.0.0.1 to 127.0.0.1, at As fast as possible?")) << warning_.toStdString();
  EXPECT_TRUE(warning_.contains("lights will change")) << warning_.toStdString();
  EXPECT_EQ(engine_.network_replay(), nullptr);
  EXPECT_EQ(section_.btn_send->text(), "Send to Network…");
  EXPECT_FALSE(listener.next(300ms)) << "a cancelled send sent something";

  choose_in_file_dialog(capture_);
  answer_warning(QMessageBox::Yes);
  section_.btn_send->click();
  ASSERT_NE(engine_.network_replay(), nullptr);
  EXPECT_EQ(section_.btn_send->text(), "Stop Sending");
  for (int i = 0; i < DATAGRAMS; ++i) {
    const auto datagram = listener.next();
    ASSERT_TRUE(datagram) << i;
    EXPECT_EQ(datagram->bytes, testing::peer_packet("artdmx_len4_255_128_0"));
  }
  ASSERT_TRUE(pump_until([&] { return section_.lbl_sending->text() == "Sent 11"; }))
      << section_.lbl_sending->text().toStdString();
  section_.btn_send->click();
  EXPECT_EQ(engine_.network_replay(), nullptr);
  EXPECT_EQ(section_.btn_send->text(), "Send to Network…");
  EXPECT_TRUE(logged("Network replay: stopped; 11 datagrams sent."));
}

}  // namespace
}  // namespace lumivane
