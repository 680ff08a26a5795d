// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "display/grid_geometry.h"
#include "engine/lumivane_engine.h"
#include "support/udp_capture.h"
#include "ui/lumivane_app.h"
#include "ui/monitor_panels.h"
#include "ui/system_log.h"

namespace lumivane::testing {

using namespace std::chrono_literals;

// The clock that stamps received universes and that the refresh compares against, set by hand.
class ManualClock {
 public:
  void set(double seconds) { now_->store(seconds); }
  SecondsClock clock() const {
    return [now = now_] { return now->load(); };
  }

 private:
  std::shared_ptr<std::atomic<double>> now_ = std::make_shared<std::atomic<double>>(100.0);
};

// Every port the program uses, moved onto loopback listeners and free ports.
struct LoopbackWire {
  UdpCapture polls;
  UdpCapture output;
  UdpCapture link;
  std::vector<std::uint16_t> ports = free_udp_ports(2);
  // The disk a saved recording is flushed to: the real one until a test stands in its own.
  FileSync recording_sync = sync_to_disk;

  EngineOptions options(SecondsClock clock) {
    EngineOptions options;
    options.receivers.artnet.port = ports[0];
    options.receivers.artnet.poll_target = {*parse_ipv4("127.0.0.1"), polls.port()};
    options.receivers.sacn.port = ports[1];
    options.output_port = output.port();
    options.clock = std::move(clock);
    options.recording_sync = [this](int descriptor) { return recording_sync(descriptor); };
    return options;
  }
};

inline void process_events() { QApplication::processEvents(QEventLoop::AllEvents, 5); }

// Runs the event loop until `done` holds or the time is up.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3000ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    process_events();
  }
  return true;
}

inline void pump_for(std::chrono::milliseconds duration) {
  pump_until([] { return false; }, duration);
}

inline void send_mouse(QWidget* widget, QEvent::Type type, QPoint local,
                       Qt::MouseButton button = Qt::NoButton) {
  const Qt::MouseButtons held = type == QEvent::MouseMove ? Qt::MouseButtons{} : Qt::MouseButtons{button};
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
  send_mouse(widget, QEvent::MouseButtonPress, local, button);
  send_mouse(widget, QEvent::MouseButtonRelease, local, button);
}

inline void move_to(QWidget* widget, QPoint local) { send_mouse(widget, QEvent::MouseMove, local); }

// Replaces a spin box's text as the operator would: select all, then type (or erase).
inline void type_into(QAbstractSpinBox* box, const QString& text) {
  QKeyEvent select_all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(box, &select_all);
  if (text.isEmpty()) {
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    return;
  }
  for (const QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &key);
  }
}

// What the widget shows at one point, as painted.
inline QColor painted_colour(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

// The middle of a Sub-Net or Universe square, in its grid's coordinates.
inline QPoint centre_of(int square) {
  const Point centre = grid_label_centre(square);
  return {centre.x, centre.y};
}

// The main window on an engine whose ports are all on loopback and whose clock the test
// sets; the chosen address and the link target are loopback too, so that START, the
// blackout and the highlight send nowhere else.
class AppFixture : public ::testing::Test {
 protected:
  ManualClock clock_;
  LoopbackWire wire_;
  LumivaneApp app_{wire_.options(clock_.clock())};
  MonitorPanels& panels_ = *app_.panels();
  LumivaneEngine& engine_ = app_.engine();

  AppFixture() : AppFixture(OptionsChange{}) {}
  // For a test that needs the engine set up otherwise (a smaller receive buffer, say).
  using OptionsChange = std::function<void(EngineOptions&)>;
  explicit AppFixture(const OptionsChange& change) : app_{changed(wire_.options(clock_.clock()), change)} {
    app_.combo_ip->setCurrentIndex(app_.combo_ip->findText("127.0.0.1"));
    panels_.entry_json_port->setText(QString::number(wire_.link.port()));
    app_.show();
    process_events();
  }

  static EngineOptions changed(EngineOptions options, const OptionsChange& change) {
    if (change) change(options);
    return options;
  }

  void start() {
    ASSERT_EQ(app_.chosen_address(), "127.0.0.1");
    app_.btn_start->click();
    ASSERT_TRUE(pump_until([&] { return engine_.is_running(); }));
  }
  void stop() { app_.btn_stop->click(); }

  // The System Log's text once everything posted to it so far has been appended.
  QString log_text() {
    process_events();
    return app_.system_log()->text();
  }
  bool logged(const QString& line) {
    return pump_until([&] { return app_.system_log()->text().contains(line); });
  }
};

}  // namespace lumivane::testing
