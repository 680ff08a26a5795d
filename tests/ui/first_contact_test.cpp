// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app_fixture.h"
#include "imaging/qt_image.h"
#include "platform/resource_path.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/wheel_scroller.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::LoopbackWire;
using testing::ManualClock;
using testing::move_to;
using testing::process_events;
using testing::pump_until;

QStringList entries_of(const QComboBox& combo) {
  QStringList entries;
  for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
  return entries;
}

// A host-name look-up that answers only when the test opens the gate (or, should the
// window wait for it after all, when the watchdog gives up, so that the test fails
// instead of hanging).
class SilentNameServer {
 public:
  SilentNameServer()
      : watchdog_([this] {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, 20s, [&] { return open_; })) {
            gave_up_ = true;
            open_ = true;
            changed_.notify_all();
          }
        }) {}
  ~SilentNameServer() {
    open();
    watchdog_.join();
  }
  std::function<std::optional<std::vector<std::string>>()> lookup(std::vector<std::string> answer) {
    return [this, answer] {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return open_; });
      return std::optional(answer);
    };
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool gave_up() {
    const std::lock_guard lock(mutex_);
    return gave_up_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool gave_up_ = false;
  std::thread watchdog_;
};

TEST(MyIpList, InterfacesShowAtOnceAndTheSlowLookupJoinsThemLater) {
  // Shared with the look-up's thread, which may outlive the window.
  auto names = std::make_shared<SilentNameServer>();
  ManualClock clock;
  LoopbackWire wire;
  AddressSources sources;
  sources.interfaces = [] {
    return std::vector<InterfaceAddress>{{"127.0.0.1", "lo"}, {"192.168.7.2", "wlan0"}, {"10.9.9.9", "eth9"}};
  };
  sources.host_lookup = names->lookup({"127.0.1.1", "2.0.0.9", "10.9.9.9"});
  LumivaneApp app(wire.options(clock.clock()), sources);
  EXPECT_FALSE(names->gave_up()) << "the window waited for the look-up";
  EXPECT_EQ(entries_of(*app.combo_ip),
            (QStringList{"10.9.9.9  (eth9)", "192.168.7.2  (wlan0)", "0.0.0.0", "127.0.0.1"}));
  EXPECT_EQ(app.chosen_address(), "10.9.9.9");

  names->open();
  ASSERT_TRUE(pump_until([&] { return app.combo_ip->count() == 6; }));
  EXPECT_EQ(entries_of(*app.combo_ip), (QStringList{"10.9.9.9  (eth9)", "2.0.0.9", "192.168.7.2  (wlan0)",
                                                    "127.0.1.1", "0.0.0.0", "127.0.0.1"}));
  EXPECT_EQ(app.chosen_address(), "10.9.9.9");

  // Each entry keeps its address with it; what it shows is never read back.
  const char* addresses[] = {"10.9.9.9", "2.0.0.9", "192.168.7.2", "127.0.1.1", "0.0.0.0", "127.0.0.1"};
  for (int i = 0; i < app.combo_ip->count(); ++i) {
    SCOPED_TRACE(i);
    app.combo_ip->setItemText(i, "interface " + QString::number(i));
    app.combo_ip->setCurrentIndex(i);
    EXPECT_EQ(app.chosen_address(), addresses[i]);
  }
}

TEST(MyIpList, TheOperatorsChoiceOutlivesTheLateLookup) {
  auto names = std::make_shared<SilentNameServer>();
  ManualClock clock;
  LoopbackWire wire;
  AddressSources sources;
  sources.interfaces = [] { return std::vector<InterfaceAddress>{{"192.168.7.2", "wlan0"}}; };
  sources.host_lookup = names->lookup({"10.1.1.1"});
  LumivaneApp app(wire.options(clock.clock()), sources);
  app.combo_ip->setCurrentIndex(0);
  emit app.combo_ip->activated(0);  // the operator picks the first entry
  names->open();
  ASSERT_TRUE(pump_until([&] { return app.combo_ip->count() == 4; }));
  EXPECT_EQ(app.combo_ip->itemText(0), "10.1.1.1");
  EXPECT_EQ(app.chosen_address(), "192.168.7.2");
}

TEST(MyIpList, StartBindsTheAddressWithoutTheInterfaceName) {
  ManualClock clock;
  LoopbackWire wire;
  AddressSources sources;
  sources.interfaces = [] { return std::vector<InterfaceAddress>{{"127.0.0.2", "lo"}}; };
  sources.host_lookup = [] { return std::optional<std::vector<std::string>>{}; };
  std::vector<std::string> printed;
  std::mutex printed_mutex;
  auto options = wire.options(clock.clock());
  options.receivers.artnet.diagnostics = [&](const std::string& line) {
    const std::lock_guard lock(printed_mutex);
    printed.push_back(line);
  };
  LumivaneApp app(options, sources);
  ASSERT_EQ(app.combo_ip->currentText(), "127.0.0.2  (lo)");
  app.panels()->entry_json_port->setText(QString::number(wire.link.port()));
  app.btn_start->click();
  const std::string listening = "[ArtNet] Listening on 127.0.0.2:" + std::to_string(wire.ports[0]);
  EXPECT_TRUE(pump_until([&] {
    const std::lock_guard lock(printed_mutex);
    return std::ranges::count(printed, listening) == 1;
  }));
  EXPECT_TRUE(pump_until(
      [&] { return app.system_log()->text().contains("Starting ArtNet Monitor on 127.0.0.2..."); }));
  app.btn_stop->click();
}

class Window : public AppFixture {
 protected:
  QScrollBar* scroll_bar() { return app_.canvas->verticalScrollBar(); }
  bool focus_in_panels() {
    QWidget* focused = app_.focusWidget();
    return focused != nullptr && app_.scroll_frame->isAncestorOf(focused);
  }
};

TEST_F(Window, RunButtonsThatDisableThemselvesLeaveTheViewWhereItWas) {
  ASSERT_GT(scroll_bar()->maximum(), 0) << "the panels are taller than the view";
  app_.btn_start->setFocus();  // as after a click or Tab to START
  ASSERT_EQ(app_.focusWidget(), app_.btn_start);
  start();
  process_events();
  EXPECT_EQ(scroll_bar()->value(), 0);
  EXPECT_FALSE(focus_in_panels());

  scroll_bar()->setValue(120);
  app_.btn_stop->setFocus();
  stop();
  process_events();
  EXPECT_EQ(scroll_bar()->value(), 120);
  EXPECT_FALSE(focus_in_panels());
}

// Tab reaches the game button like any control, but a click never leaves the keyboard on
// it: a Space meant for something else must not open the game.
TEST_F(Window, TheGameButtonTakesTheKeyboardOnlyByTab) {
  EXPECT_EQ(app_.btn_game->focusPolicy(), Qt::TabFocus);
  testing::press(app_.btn_game->parentWidget(), app_.btn_game->geometry().center() + QPoint(40, 0));
  EXPECT_NE(app_.focusWidget(), app_.btn_game);
}

TEST_F(Window, ThePixelReadOutGoesWhenThePanelsScroll) {
  PixelCanvas* pixels = panels_.pixels->cv_pix;
  move_to(pixels, {15, 15});
  ASSERT_TRUE(app_.tooltip->isVisible());
  scroll_bar()->setValue(scroll_bar()->value() + 40);
  EXPECT_FALSE(app_.tooltip->isVisible());
}

TEST_F(Window, TouchpadStepsAddUpToScrolling) {
  new WheelScroller(app_.canvas);
  const int unit = app_.canvas->viewport()->height() / 10;
  const auto turn = [&](int delta) {
    const QPointF at(20, 20);
    QWheelEvent wheel(at, app_.canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(app_.canvas->viewport(), &wheel);
  };
  for (int i = 0; i < 3; ++i) turn(-40);  // a third of a notch each, downwards
  EXPECT_EQ(scroll_bar()->value(), unit);
  turn(-120);
  EXPECT_EQ(scroll_bar()->value(), 2 * unit);
}

TEST_F(Window, TheLogoIsResizedWithTheLanczosFilterTheGameUses) {
  const QImage source(QString::fromStdString(resource_path("assets/logo.png").string()));
  if (source.isNull()) GTEST_SKIP() << "no logo picture in this tree";
  const QPixmap shown = app_.logo_label->pixmap();
  ASSERT_FALSE(shown.isNull());
  ASSERT_LE(shown.width(), 260);
  ASSERT_LE(shown.height(), 70);
  const QImage expected = resize_picture(source, shown.size());
  EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

// The chosen protocol must be told at a glance: a bright dot in a bright ring, where the
// other shows the header's dark ground inside a dim ring.
TEST_F(Window, TheChosenProtocolIsUnmistakable) {
  const auto radios = app_.findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 2);
  const auto indicator_centre_and_ring = [](QRadioButton* radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect box = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const QImage picture = radio->grab().toImage();
    return std::pair{picture.pixelColor(box.center()).lightness(),
                     picture.pixelColor(box.left(), box.center().y()).lightness()};
  };
  for (QRadioButton* chosen : radios) {
    SCOPED_TRACE(chosen->text().toStdString());
    chosen->setChecked(true);
    process_events();
    QRadioButton* other = radios[0] == chosen ? radios[1] : radios[0];
    const auto [chosen_centre, chosen_ring] = indicator_centre_and_ring(chosen);
    const auto [other_centre, other_ring] = indicator_centre_and_ring(other);
    EXPECT_GE(chosen_centre, 200);
    EXPECT_LE(other_centre, 60);
    EXPECT_GE(chosen_ring - other_ring, 60);
  }
}

}  // namespace
}  // namespace lumivane
