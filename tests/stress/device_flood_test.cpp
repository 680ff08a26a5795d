// SPDX-License-Identifier: Apache-2.0
// A misconfigured node, or an attacker, answering from 100 000 addresses: the running
// window keeps answering, and every table fed from the network stays within its bound.

#include <QPlainTextEdit>
#include <QTextDocument>
#include <atomic>
#include <thread>

#include "support/received_packets.h"
#include "ui/app_fixture.h"
#include "ui/panels/device_section.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/traffic_section.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

constexpr int FLOOD_ADDRESSES = 100000;

std::string flood_address(int i) {
  return "10." + std::to_string(1 + i / 62500) + "." + std::to_string(i / 250 % 250) + "." +
         std::to_string(1 + i % 250);
}

class DeviceFlood : public testing::AppFixture {};

TEST_F(DeviceFlood, TheWindowAnswersAndTheTablesStayBounded) {
  start();
  std::atomic<bool> flooded{false};
  // Every reply as the receiver hands it over, from its own address, as fast as one
  // thread can, while the window runs its refresh cycle.
  std::thread flood([&] {
    for (int i = 0; i < FLOOD_ADDRESSES; ++i) {
      engine_.on_packet_received(
          testing::reply_packet(PollReplyInfo{"short", "Node " + std::to_string(i), "0x1234"}, flood_address(i)));
    }
    flooded = true;
  });
  const bool finished = testing::pump_until([&] { return flooded.load(); }, 120s);
  flood.join();
  ASSERT_TRUE(finished);

  // The next table redraw, after the spacing, brings every listed device in.
  clock_.set(200.0);
  const int cap = static_cast<int>(DeviceTable::MAX_DEVICES);
  ASSERT_TRUE(testing::pump_until([&] { return panels_.devices->model->rowCount() == cap; }, 30s));
  EXPECT_EQ(engine_.state().device_table().size(), DeviceTable::MAX_DEVICES);
  const QAbstractItemModel& model = *panels_.devices->model;
  EXPECT_EQ(model.index(cap - 1, 1).data().toString(), QString::fromStdString(flood_address(cap - 1)));
  EXPECT_EQ(model.index(cap - 1, 2).data().toString(), "Node " + QString::number(cap - 1));

  const QString full = "Device List full at 65536 devices: further devices are not listed.";
  ASSERT_TRUE(testing::pump_until([&] { return app_.system_log()->text().contains(full); }, 30s));
  const QString log = log_text();
  EXPECT_EQ(log.count(full), 1) << "said once";
  EXPECT_LE(app_.system_log()->log_area()->document()->blockCount(), SystemLog::MAX_LINES);
  EXPECT_TRUE(log.contains("New Device: " + QString::fromStdString(flood_address(cap - 1))))
      << "the newest lines are kept";
  EXPECT_FALSE(log.contains("New Device: " + QString::fromStdString(flood_address(cap))));

  // The window still answers the operator: a grid click selects and redraws.
  testing::press(panels_.traffic->cv_sub, testing::centre_of(5));
  EXPECT_TRUE(testing::pump_until([&] { return engine_.settings().monitor_sub.load() == 5; }));
  stop();
}

}  // namespace
}  // namespace lumivane
