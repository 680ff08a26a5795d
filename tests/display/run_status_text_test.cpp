// SPDX-License-Identifier: Apache-2.0
#include "display/run_status_text.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using Mode = RunStatusFacts::Mode;

RunStatusFacts listening(const char* protocol, std::uint16_t port) {
  RunStatusFacts facts;
  facts.mode = Mode::Listening;
  facts.protocol = protocol;
  facts.address = "0.0.0.0";
  facts.port = port;
  facts.recent_seconds = 5;
  return facts;
}

TEST(RunStatusText, SaysWhereTheRunListensWhatItHeardAndWhoAnswers) {
  struct Case {
    const char* what;
    RunStatusFacts facts;
    const char* expected;
  };
  RunStatusFacts quiet = listening("Art-Net", 6454);
  RunStatusFacts unanswered = quiet;
  unanswered.poll_answered_due = true;
  RunStatusFacts busy = listening("Art-Net", 6454);
  busy.datagrams = 900;
  busy.recent = 440;
  busy.poll_answered_due = true;
  busy.nodes = 2;
  RunStatusFacts one_node = busy;
  one_node.nodes = 1;
  RunStatusFacts silent_since = listening("sACN", 5568);
  silent_since.datagrams = 1;
  silent_since.poll_answered_due = true;  // sACN has no poll: never said
  RunStatusFacts dropping = busy;
  dropping.system_drops = 17;
  RunStatusFacts rising = dropping;  // the line of its own says it meanwhile
  rising.system_drops_rising = true;
  RunStatusFacts no_drops = busy;
  no_drops.system_drops = 0;
  RunStatusFacts replaying = busy;
  replaying.mode = Mode::Replaying;
  RunStatusFacts starting = quiet;
  starting.mode = Mode::Starting;
  starting.address = "10.0.0.5";
  RunStatusFacts failed = quiet;
  failed.mode = Mode::NotListening;
  const Case cases[] = {
      {"stopped", RunStatusFacts{}, "Stopped: press START to listen"},
      {"starting", starting, "Starting Art-Net on 10.0.0.5…"},
      {"nothing yet", quiet, "Listening on 0.0.0.0:6454 (Art-Net) \u2014 nothing received yet"},
      {"no node", unanswered,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 nothing received yet \u00B7 no node answered the poll"},
      {"busy", busy,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 440 datagrams in the last 5 s \u00B7 2 nodes answer the poll"},
      {"one node", one_node,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 440 datagrams in the last 5 s \u00B7 1 node answers the poll"},
      {"gone quiet", silent_since,
       "Listening on 0.0.0.0:5568 (sACN) \u2014 nothing in the last 5 s (1 datagram since START)"},
      {"drops", dropping,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 440 datagrams in the last 5 s \u00B7 2 nodes answer the poll"
       " \u00B7 17 dropped by the system"},
      {"drops rising", rising,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 440 datagrams in the last 5 s \u00B7 2 nodes answer the poll"},
      {"no drops", no_drops,
       "Listening on 0.0.0.0:6454 (Art-Net) \u2014 440 datagrams in the last 5 s \u00B7 2 nodes answer the poll"},
      {"replaying", replaying, "Replaying a capture, no socket listens \u2014 440 datagrams in the last 5 s"},
      {"not listening", failed, "Not listening on 0.0.0.0:6454 (Art-Net): see the System Log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_status_text(c.facts), c.expected);
  }
}

TEST(RunStatusText, TheSystemsDropsLineCountsTheRun) {
  EXPECT_EQ(system_drops_text(1), "the system dropped 1 datagram: receive buffer full");
  EXPECT_EQ(system_drops_text(4096), "the system dropped 4096 datagrams: receive buffer full");
}

// Samples about once a second; the count is what came since the newest sample at least five
// seconds old, and everything while the run is younger than that.
TEST(RunStatusText, RecentCountKeepsTheLastSecondsOnly) {
  RecentCount recent(5);
  EXPECT_EQ(recent.recent(), 0u);
  recent.add(0.0, 0);
  recent.add(1.0, 10);
  EXPECT_EQ(recent.recent(), 10u);
  for (int second = 2; second <= 8; ++second) recent.add(second, 10u * static_cast<unsigned>(second));
  EXPECT_EQ(recent.recent(), 50u);  // 80 at 8 s less 30 at 3 s
  recent.add(9.0, 80);
  recent.add(10.0, 80);
  EXPECT_EQ(recent.recent(), 30u);
  recent.clear();
  recent.add(20.0, 5);
  EXPECT_EQ(recent.recent(), 5u);
}

}  // namespace
}  // namespace lumivane
