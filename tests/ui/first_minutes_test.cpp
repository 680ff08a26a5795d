// SPDX-License-Identifier: Apache-2.0
// What a newcomer meets in the first minutes: the defaults that work in either protocol,
// and the line beside START that says what the run does.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "app_fixture.h"
#include "display/run_status_text.h"
#include "support/artnet_test_packets.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/run_status_line.h"
#include "ui/panels/snapshot_section.h"
#include "ui/panels/traffic_section.h"
#include "ui/theme.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/viewer_windows.h"
#include "wire/drop_reason.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::process_events;
using testing::pump_until;

class FirstMinutes : public AppFixture {
 protected:
  QString target() const { return panels_.pixels->lbl_target->whole_text(); }
  int outlined_universe() const {
    const auto& squares = panels_.traffic->cv_uni->rects();
    for (std::size_t i = 0; i < squares.size(); ++i) {
      if (squares[i].outline == COLOR_SELECTED) return static_cast<int>(i);
    }
    return -1;
  }
  QString status() const { return app_.status_line->label->whole_text(); }
};

// E1.31 has no universe 0: choosing sACN on the defaults moves the selection to universe 1,
// outline and label, so the generator, highlight, blackout and Snapshot act at once.
TEST_F(FirstMinutes, ChoosingSacnOnTheDefaultsSelectsUniverseOneVisibly) {
  EXPECT_EQ(outlined_universe(), 0);
  app_.radio_sacn->click();
  process_events();
  EXPECT_EQ(engine_.settings().protocol_mode.load(), Protocol::sACN);
  EXPECT_EQ(engine_.settings().get_target_universe_id(), 1);
  EXPECT_EQ(target(), "Target: sACN [Universe 1]");
  EXPECT_TRUE(pump_until([&] { return outlined_universe() == 1; }));

  // Snapshot of the shown universe now names universe 1, not universe 0's refusal.
  panels_.snapshot->btn_snapshot->click();
  EXPECT_FALSE(panels_.snapshot->lbl_status->whole_text().contains("0")) << panels_.snapshot->lbl_status->whole_text().toStdString();

  // Art-Net keeps what is selected; the label follows the protocol every time, across runs.
  app_.radio_artnet->click();
  EXPECT_EQ(target(), "Target: Art-Net [Net:1 Sub:0 Uni:1]");
  start();
  stop();
  EXPECT_EQ(target(), "Target: Art-Net [Net:1 Sub:0 Uni:1]");
  app_.radio_sacn->click();
  EXPECT_EQ(target(), "Target: sACN [Universe 1]");
  app_.radio_artnet->click();
  start();
  EXPECT_EQ(target(), "Target: Art-Net [Net:1 Sub:0 Uni:1]");
}

TEST_F(FirstMinutes, SacnLeavesAnyOtherSelectionWhereItIs) {
  panels_.on_uni_click(5);
  app_.radio_sacn->click();
  EXPECT_EQ(engine_.settings().get_target_universe_id(), 5);
  EXPECT_EQ(target(), "Target: sACN [Universe 5]");
}

TEST_F(FirstMinutes, TheStatusLineSaysWhereTheRunListensAndWhatItHears) {
  EXPECT_EQ(status(), "Stopped: press START to listen");
  start();
  const QString where = QString("Listening on 127.0.0.1:%1 (Art-Net)").arg(wire_.ports[0]);
  ASSERT_TRUE(pump_until([&] { return status().startsWith(where); })) << status().toStdString();
  EXPECT_TRUE(status().contains("nothing received yet")) << status().toStdString();
  // Nothing answers the run's polls here (they go to a capture on loopback).
  ASSERT_TRUE(pump_until([&] { return status().contains("no node answered the poll"); }, 6000ms))
      << status().toStdString();

  for (int i = 0; i < 3; ++i) testing::send_to_loopback(wire_.ports[0], testing::artdmx_datagram(0, 3, {255, 0, 0}));
  ASSERT_TRUE(pump_until([&] { return status().contains("3 datagrams in the last 5 s"); }, 3000ms))
      << status().toStdString();
  stop();
  EXPECT_EQ(status(), "Stopped: press START to listen");
}

// A capture that cannot be replayed says so beside START, not only far down in the log.
TEST_F(FirstMinutes, ACaptureThatCannotBeReplayedIsSaidBesideStart) {
  const auto refused = app_.open_capture("/nonexistent/show.pcapng");
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(status().startsWith("Cannot replay /nonexistent/show.pcapng: ")) << status().toStdString();
  EXPECT_EQ(app_.status_line->label->toolTip(), status());
}

// The system's own drops, for real: the Art-Net socket asks for the least receive buffer the
// system grants and is flooded on loopback, so the count the kernel keeps (SO_RXQ_OVFL)
// reaches the line beside START and the viewer's box, and the line goes once it stops rising.
class SystemDrops : public AppFixture {
 protected:
  SystemDrops()
      : AppFixture([](EngineOptions& options) { options.receivers.artnet.receive_buffer_bytes = 1; }) {}

  std::uint64_t dropped() const {
    return engine_.state().drop_counts()[static_cast<std::size_t>(DropReason::ReceiveBufferFull)];
  }
};

TEST_F(SystemDrops, AFloodedReceiveBufferIsSaidBesideStartAndCountedInTheViewer) {
  QLabel& line = *app_.status_line->lbl_system_drops;
  start();
  ViewerWindow* viewer = panels_.viewers->open(3);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(line.isHidden());

  // A few thousand datagrams from one socket overrun a buffer of a few datagrams' room.
  UdpSocket flood;
  const std::vector<std::uint8_t> datagram = testing::artdmx_datagram(0, 3, std::vector<std::uint8_t>(512, 9));
  for (int round = 0; round < 20 && dropped() == 0; ++round) {
    for (int i = 0; i < 2000; ++i) flood.send_to(datagram, {*parse_ipv4("127.0.0.1"), wire_.ports[0]});
    // The count comes with the next datagram read after the drops.
    testing::pump_for(50ms);
    testing::send_to_loopback(wire_.ports[0], datagram);
    testing::pump_for(50ms);
  }
  ASSERT_GT(dropped(), 0u) << "the system dropped nothing";

  ASSERT_GT(dropped(), 1u);
  const QString said = QString("the system dropped %1 datagrams: receive buffer full").arg(dropped());
  EXPECT_TRUE(pump_until([&] { return line.isVisible() && line.text() == said; }, 3000ms))
      << line.text().toStdString();
  EXPECT_LE(app_.width(), 540);
  const auto in_the_box = [&] {
    return viewer->lbl_drops[static_cast<std::size_t>(DropReason::ReceiveBufferFull)]->text() ==
           QString::number(dropped());
  };
  EXPECT_TRUE(pump_until(in_the_box)) << viewer->lbl_drops[static_cast<std::size_t>(DropReason::ReceiveBufferFull)]
                                             ->text()
                                             .toStdString();

  // Five quiet seconds later the line goes; the status keeps the run's count.
  ASSERT_TRUE(pump_until([&] { return line.isHidden(); }, 8000ms));
  const QString status = app_.status_line->label->whole_text();
  EXPECT_TRUE(status.endsWith(QString(" \u00B7 %1 dropped by the system").arg(dropped()))) << status.toStdString();
  stop();
}

}  // namespace
}  // namespace lumivane
