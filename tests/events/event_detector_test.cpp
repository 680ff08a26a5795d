// SPDX-License-Identifier: Apache-2.0
// The detector fed by the monitor's rules, datagram by datagram on an injected clock.
#include <gtest/gtest.h>

#include "events/event_detector.h"
#include "events/show_traffic.h"
#include "monitor/monitor_state.h"
#include "monitor/intake.h"

namespace lumivane {
namespace {

using namespace lumivane::testing;

// A monitor with its detector attached, driven by hand. Packets are built as real E1.31 bytes and
// go through the intake into the state, which informs the detector as its observer; the detector
// writes to the store that the tests read. Time moves only when a test sets it. The state's clock
// holds a pointer to this object, so a Monitor must stay where it was made. One sequence counter
// serves all universes.
struct Monitor {
  double now = 0;
  MonitorState state{[this] { return now; }};
  std::shared_ptr<EventStore> store = std::make_shared<EventStore>();
  std::shared_ptr<GlitchMutes> mutes = std::make_shared<GlitchMutes>();
  std::shared_ptr<EventDetector> detector = std::make_shared<EventDetector>(store, mutes);
  Intake intake{state};
  std::uint8_t sequence = 0;

  Monitor() { state.set_observer(detector); }
  // Sets only the datagram's own time; callers set the clock to the same moment first.
  void take(const std::vector<std::uint8_t>& bytes, double t) {
    Datagram datagram;
    datagram.bytes = bytes;
    datagram.source = {from_host_order(DESK_IP), SACN_PORT};
    datagram.destination = {ANY_IPV4, SACN_PORT};
    datagram.received_at = t;
    intake.take(datagram);
  }
  void sacn(double t, const std::vector<std::uint8_t>& levels, UniverseId universe = 1, UniverseId sync = 0) {
    now = t;
    E131Packet p;
    p.universe = universe;
    p.sync_address = sync;
    p.sequence = sequence++;
    p.channels = levels;
    take(p.build(), t);
  }
  void sync(double t, UniverseId address) {
    now = t;
    E131SyncPacket p;
    p.sync_address = address;
    take(p.build(), t);
  }
  // Filtered by kind, so events a test is not about, such as a source appearing, do not upset its
  // counts.
  std::vector<Event> events(EventKind kind) const {
    std::vector<Event> out;
    for (const Event& e : store->read(0).events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
};

// Channel 5 held at 200 with one frame at 0 at frame 20, on universes 1 and 2.
void glitching(Monitor& m, double from) {
  // Indexes 4 and 5 are channels 5 and 6. Both dip in the same frame on both universes, which
  // makes four glitches per call.
  for (int f = 0; f < 40; ++f) {
    std::vector<std::uint8_t> levels(512, 0);
    levels[4] = f == 20 ? 0 : 200;
    levels[5] = f == 20 ? 0 : 200;
    m.sacn(from + f * FRAME_SECONDS, levels, 1);
    m.sacn(from + f * FRAME_SECONDS + 0.0001, levels, 2);
  }
}

TEST(EventDetector, AMutedUniverseOrChannelReportsNoGlitch) {
  Monitor m;
  glitching(m, 0);
  // Two channels on two universes from one source within a second: one event, counted.
  ASSERT_EQ(m.events(EventKind::Glitch).size(), 1u);
  EXPECT_EQ(m.events(EventKind::Glitch)[0].count, 4u);
  EXPECT_EQ(m.events(EventKind::Glitch)[0].universe, 1);
  EXPECT_EQ(m.events(EventKind::Glitch)[0].last_universe, 2);
  m.mutes->mute_universe(1, true);
  // Universe 1 is muted whole and universe 2 only on channel 5, so of the four glitches just
  // channel 6 on universe 2 is left.
  m.mutes->mute_channel(2, 5, true);
  // Ten seconds after the first run, too late to be counted into its event.
  glitching(m, 10);
  const auto glitches = m.events(EventKind::Glitch);
  ASSERT_EQ(glitches.size(), 2u);
  EXPECT_EQ(glitches[1].universe, 2);
  EXPECT_EQ(glitches[1].channel, 6);
  EXPECT_EQ(glitches[1].count, 1u);
}

TEST(EventDetector, SyncPacketsThatStopAreAnEventAtTheMomentTheyCountAsSilent) {
  Monitor m;
  for (int f = 0; f < 100; ++f) {
    const double t = f * FRAME_SECONDS;
    m.sacn(t, std::vector<std::uint8_t>(512, 50), 1, 7);
    // Sync stops after frame 49 while the levels go on, so the source itself is not lost.
    if (f < 50) m.sync(t + 0.0001, 7);
  }
  m.sacn(4.0, std::vector<std::uint8_t>(512, 50), 1, 7);
  m.sync(4.5, 7);
  const auto syncs = m.events(EventKind::SyncChanged);
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_EQ(syncs[0].detail, EventCase::SyncSilent);
  // The time is that of the last sync plus 2.5 s, not the arrival of the datagram that brings the
  // silence to light.
  EXPECT_NEAR(syncs[0].time, 49 * FRAME_SECONDS + 0.0001 + 2.5, 1e-9);
  // For sync events this is the sync address, not universe 1 that carries the levels.
  EXPECT_EQ(syncs[0].universe, 7);
  EXPECT_EQ(syncs[1].detail, EventCase::SyncBack);
  EXPECT_EQ(syncs[1].time, 4.5);
}

TEST(EventDetector, TheSystemsDropsCountedByTheMonitorAreAnEvent) {
  Monitor m;
  m.now = 2.0;
  m.state.count_drops(DropReason::OtherInterface, 3);  // read and meant for another socket: no loss
  m.state.count_drops(DropReason::ReceiveBufferFull, 7);
  const auto lost = m.events(EventKind::DatagramsLost);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].value, 7);
  EXPECT_EQ(lost[0].time, 2.0);
}

TEST(EventDetector, SystemDropsAreOneEventASecondWhileTheyRise) {
  Monitor m;
  // The first argument is a running total. 5 and then 9 fall within one second and make one event
  // of value 9, counted twice. The rise to 20 comes later and makes a second event of 20 - 9 = 11.
  m.detector->on_system_drops(5, 1.0);
  m.detector->on_system_drops(9, 1.5);
  m.detector->on_system_drops(9, 1.8);  // no rise
  m.detector->on_system_drops(20, 3.0);
  const auto lost = m.events(EventKind::DatagramsLost);
  ASSERT_EQ(lost.size(), 2u);
  EXPECT_EQ(lost[0].value, 9);
  EXPECT_EQ(lost[0].count, 2u);
  EXPECT_EQ(lost[1].value, 11);
  EXPECT_FALSE(lost[1].has_universe);
}

TEST(EventDetector, ASourceThatHoldsItsLevelsMaySlowToItsKeepAliveButNotBelowIt) {
  Monitor m;
  double t = 0;
  // A new level in each frame keeps the source at full rate; the last one sent is 49, which the
  // held frames repeat.
  for (int f = 0; f < 50; ++f, t += FRAME_SECONDS) m.sacn(t, std::vector<std::uint8_t>(512, static_cast<std::uint8_t>(f)));
  // The levels stop moving: E1.31 lets the source send them less often.
  for (int k = 0; k < 3; ++k, t += 0.9) m.sacn(t, std::vector<std::uint8_t>(512, 49));
  EXPECT_TRUE(m.events(EventKind::RateDrop).empty());
  // The loop has already moved t 0.9 s past the last packet, so the gap becomes 0.9 + 0.4 = 1.3 s,
  // reported as 1300 ms.
  t += 0.4;  // 1.3 s: below the keep-alive
  m.sacn(t, std::vector<std::uint8_t>(512, 49));
  const auto drops = m.events(EventKind::RateDrop);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].detail, EventCase::BelowKeepAlive);
  EXPECT_EQ(drops[0].value, 1300);
}

}  // namespace
}  // namespace lumivane
