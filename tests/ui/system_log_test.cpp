// SPDX-License-Identifier: Apache-2.0
#include "ui/system_log.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <thread>

#include "app_fixture.h"

namespace lumivane {
namespace {

// "[HH:MM:SS] " before every line.
QString message_of(const QString& line) { return line.mid(11); }

TEST(SystemLogTest, KeepsTheNewestLinesInOrderWhenFlooded) {
  QWidget window;
  SystemLog log(&window);
  constexpr int POSTED = SystemLog::MAX_LINES + 50;
  std::thread poster([&] {
    for (int i = 0; i < POSTED; ++i) log.log("line " + std::to_string(i));
  });
  poster.join();
  ASSERT_TRUE(
      testing::pump_until([&] { return log.text().endsWith("line " + QString::number(POSTED - 1)); }));
  const QStringList lines = log.text().split('\n');
  ASSERT_EQ(lines.size(), SystemLog::MAX_LINES);
  for (const int i : {0, 1, SystemLog::MAX_LINES / 2, SystemLog::MAX_LINES - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(message_of(lines[i]), "line " + QString::number(50 + i)) << "the oldest went first";
  }
  EXPECT_TRUE(lines[0].startsWith('[') && lines[0][9] == ']');

  log.log("one more");
  ASSERT_TRUE(testing::pump_until([&] { return log.text().endsWith("one more"); }));
  EXPECT_EQ(log.log_area()->document()->blockCount(), SystemLog::MAX_LINES);
}

}  // namespace
}  // namespace lumivane
