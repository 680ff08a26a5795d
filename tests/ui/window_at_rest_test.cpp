// SPDX-License-Identifier: Apache-2.0
// A window with nothing to follow keeps no timer running, so an idle program sleeps; a
// section's timer runs only while what it shows can change by itself.
#include <QTimer>

#include "app_fixture.h"
#include "support/capture_builder.h"
#include "support/peer_fixtures.h"
#include "support/temp_folder.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/replay_section.h"

namespace lumivane {
namespace {

using testing::pump_until;

// Where a timer lives: its owners' classes and names, outermost last.
QString owners(const QObject& timer) {
  QStringList chain;
  for (const QObject* owner = timer.parent(); owner != nullptr; owner = owner->parent()) {
    chain << QString("%1 \"%2\"").arg(owner->metaObject()->className(), owner->objectName());
  }
  return chain.join(" in ");
}

// The running timers among `owner`'s objects, by where they live.
QStringList running_timers(const QObject& owner) {
  QStringList running;
  for (const QTimer* timer : owner.findChildren<QTimer*>()) {
    if (timer->isActive() && !timer->isSingleShot()) running << owners(*timer);
  }
  return running;
}

class WindowAtRest : public testing::AppFixture {
 protected:
  testing::TempFolder folder_{"rest"};
};

TEST_F(WindowAtRest, RunsNoTimerAndAReplayKeepsItsSectionsTimerOnlyWhileItRuns) {
  // Only the host's address look-up is followed for a moment after opening.
  EXPECT_TRUE(pump_until([&] { return running_timers(app_).isEmpty(); }))
      << running_timers(app_).join(", ").toStdString();

  const std::string path = folder_.file("one.pcapng");
  const testing::CaptureEntry dmx{.time_ns = 1'765'000'000'000'000'000,
                                  .endpoints = {0x0A000002, 0x0A000003, 6454, wire_.ports[0]},
                                  .payload = testing::peer_packet("artdmx_len4_255_128_0")};
  testing::write_bytes(path, testing::pcapng_bytes({dmx}));
  app_.replay_capture(path);
  ASSERT_NE(engine_.capture_player(), nullptr);
  EXPECT_FALSE(running_timers(*panels_.replay).isEmpty()) << "a replay's status is followed";

  stop();
  EXPECT_TRUE(pump_until([&] { return running_timers(app_).isEmpty(); })) << running_timers(app_).join(", ").toStdString();
}

// What a section says before anything happens is read whole at the size the window opens
// at: a hint cut to "…" tells the operator nothing.
TEST_F(WindowAtRest, EverySectionsOpeningTextReadsWhole) {
  for (const QLabel* shown : app_.findChildren<QLabel*>()) {
    const auto* label = dynamic_cast<const ElidedLabel*>(shown);  // it has no meta-object of its own
    if (label == nullptr || !label->isVisible()) continue;
    SCOPED_TRACE(owners(*label).toStdString());
    EXPECT_EQ(label->text().toStdString(), label->whole_text().toStdString());
  }
}

}  // namespace
}  // namespace lumivane
