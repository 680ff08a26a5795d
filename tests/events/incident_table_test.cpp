// SPDX-License-Identifier: Apache-2.0
// Captures made here, each with one incident at a known time among clean moving show
// traffic, read through the capture path the command line and a replay use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "events/capture_events.h"
#include "events/show_traffic.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace lumivane::testing;

// Checks event detection end to end on generated shows. For each entry of incidents(),
// show_traffic makes 30 s of datagrams altered by a ShowScript, which are written as a pcapng
// file, read back with events_of_capture and compared in order with the expected events. The clean
// show skips the file and goes through read_show from memory. Expected times are worked out on the
// generator's own grid, so FRAME_SECONDS, the 0.2 ms between streams and the offsets of extra
// datagrams must match show_traffic. The incident at 12 s is frame 528.
constexpr double INCIDENT = 12.0;  // every incident's moment, on a frame
constexpr double SHOW_SECONDS = 30.0;

struct Expected {
  EventKind kind;
  double time;
  std::optional<UniverseId> universe = std::nullopt;
  std::optional<std::uint16_t> channel = std::nullopt;
};

// Expected events are compared by position, so they must stand in the order they are reported, and
// must include what follows from the incident, such as the loss of a source that was there only
// for it.
struct Incident {
  std::string name;
  ShowScript script;
  std::vector<Expected> expected;  // every event beyond the show's first moments
};

// The stream of `stream` from `from` on.
bool at(const StreamFrame& frame, int stream, double from, double until = 1e9) {
  // The range includes `from` and leaves out `until`. The small tolerance keeps rounding in the
  // frame times from moving a frame across either end.
  return frame.stream == stream && frame.time >= from - 1e-6 && frame.time < until - 1e-6;
}

// The first frame time of stream `stream` at or after `t`.
double frame_time(int stream, double t) {
  // Taking 1e-6 off before rounding up keeps a time already on a frame from slipping to the next
  // one. For stream 2 at 12 s this gives 12.0004.
  return std::ceil(t / FRAME_SECONDS - 1e-6) * FRAME_SECONDS + stream * 0.0002;
}

std::vector<Incident> incidents() {
  std::vector<Incident> table;
  const double t0 = frame_time(0, INCIDENT);
  const double t2 = frame_time(2, INCIDENT);
  {
    ShowScript s;
    // Universe 3 is silent from the start, so its first frame at 12.0004 s is too late to pass for
    // a start-up event.
    s.change = [](StreamFrame& f) { if (at(f, 2, 0, INCIDENT)) f.send = false; };
    table.push_back({"source_appeared", s, {{EventKind::SourceAppeared, t2, 3}}});
  }
  {
    ShowScript s;
    s.change = [](StreamFrame& f) { if (at(f, 2, INCIDENT)) f.send = false; };
    // The timeout runs from the last frame sent, one frame before the incident: 11.9777 + 2.5
    // gives about 14.478 s.
    const double last = frame_time(2, INCIDENT) - FRAME_SECONDS;
    table.push_back({"source_lost", s, {{EventKind::SourceLost, last + 2.5, 3}}});
  }
  {
    ShowScript s;
    s.change = [](StreamFrame& f) { if (at(f, 3, INCIDENT)) f.send = false; };
    // Art-Net's longer timeout puts the loss near 21.98 s, so the show must run well past that.
    const double last = frame_time(3, INCIDENT) - FRAME_SECONDS;
    table.push_back({"source_lost (Art-Net, 10 s)", s, {{EventKind::SourceLost, last + 10, 4}}});
  }
  {
    ShowScript s;
    s.change = [](StreamFrame& f) {
      // The later range is tested first because those frames also satisfy the second test. Frames
      // 528 to 530 carry the terminated option and then the stream stops; one event is expected,
      // with no loss after it.
      if (at(f, 1, INCIDENT + 3 * FRAME_SECONDS)) f.send = false;
      else if (at(f, 1, INCIDENT)) f.sacn.options = SACN_OPTION_STREAM_TERMINATED;
    };
    table.push_back({"source_terminated", s, {{EventKind::SourceTerminated, frame_time(1, INCIDENT), 2}}});
  }
  {
    ShowScript s;
    // The 4 s of silence must outlast the 2.5 s timeout: the loss comes at about 10.48 s, before
    // the return at 12.0004 s.
    s.change = [](StreamFrame& f) { if (at(f, 2, INCIDENT - 4, INCIDENT)) f.send = false; };
    const double last = frame_time(2, INCIDENT - 4) - FRAME_SECONDS;
    table.push_back({"source_returned", s,
                     {{EventKind::SourceLost, last + 2.5, 3}, {EventKind::SourceReturned, t2, 3}}});
  }
  {
    ShowScript s;
    s.change = [](StreamFrame& f) { if (at(f, 0, INCIDENT)) f.sacn.priority = 120; };
    table.push_back({"priority_changed", s, {{EventKind::PriorityChanged, t0, 1}}});
  }
  {
    ShowScript s;
    // Every tenth frame of universe 1 from the incident on carries per-address priority.
    s.change = [](StreamFrame& f) {
      // Frame 528 leaves 8 when divided by 10, so frames 528, 538, 548 and so on are changed, the
      // incident's own frame among them. The frames between still carry levels.
      if (!at(f, 0, INCIDENT) || std::lround(f.time / FRAME_SECONDS) % 10 != std::lround(INCIDENT / FRAME_SECONDS) % 10) return;
      f.sacn.start_code = 0xDD;
      // The values go into levels because show_traffic copies these over the packet's channels
      // after the change.
      f.levels.assign(512, 100);
    };
    table.push_back({"per_address_priority_changed", s, {{EventKind::PerAddressPriorityChanged, t0, 1}}});
  }
  {
    ShowScript s;
    s.change = [](StreamFrame& f) { if (at(f, 0, INCIDENT)) f.sacn.sync_address = 7; };
    table.push_back({"sync_changed", s, {{EventKind::SyncChanged, t0, 1}}});
  }
  {
    ShowScript s;
    // Neither this packet nor the desk's sets a CID, so both carry the builder's default one, from
    // two addresses. Sequence numbers and levels follow the desk's own, which leaves the shared
    // CID as the thing to find.
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      if (t < INCIDENT - 1e-6 || t >= INCIDENT + 0.5 - 1e-6) return;
      E131Packet p;
      p.source_name = "Desk A (clone)";
      p.universe = 1;
      p.priority = 50;
      p.channels = show_levels(0, t);
      p.sequence = static_cast<std::uint8_t>(std::lround(t / FRAME_SECONDS));
      out.push_back(sacn_entry(t + 0.0003, OTHER_IP, p.build()));
    };
    // Extra datagrams get the bare frame time plus their own offset, here 12.0003 s. The clone's
    // last frame is 549, just before 12.5 s, so its loss is due at about 14.978 s.
    const double at_time = std::ceil(INCIDENT / FRAME_SECONDS - 1e-6) * FRAME_SECONDS + 0.0003;
    table.push_back({"cid_conflict", s,
                     {{EventKind::SourceAppeared, at_time, 1}, {EventKind::CidConflict, at_time, 1},
                      {EventKind::SourceLost, frame_time(0, INCIDENT + 0.5) - FRAME_SECONDS + 0.0003 + 2.5, 1}}});
  }
  {
    ShowScript s;
    // The half-frame range picks out frame 528 alone. show_traffic counts on from the raised
    // number, so there is one gap and no step back after it.
    s.change = [](StreamFrame& f) { if (at(f, 0, INCIDENT, INCIDENT + FRAME_SECONDS / 2)) f.sacn.sequence += 4; };
    table.push_back({"sequence_gap", s, {{EventKind::SequenceGap, t0, 1}}});
  }
  {
    ShowScript s;
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      // The script is called for every frame; staying within half a frame of the incident lets
      // exactly one through.
      if (std::abs(t - frame_time(0, INCIDENT) + 0.0) > FRAME_SECONDS / 2) return;
      // The frame of two frames ago, again: late, so discarded.
      E131Packet p;
      p.source_name = "Desk A";
      p.universe = 1;
      p.channels = show_levels(0, t - 2 * FRAME_SECONDS);
      // The desk has just sent number 16 (528 modulo 256), and this repeats 14. Two behind is
      // within the range that E1.31 receivers discard as out of order.
      p.sequence = static_cast<std::uint8_t>(std::lround(t / FRAME_SECONDS) - 2);
      out.push_back(sacn_entry(t + 0.0001, DESK_IP, p.build()));
    };
    table.push_back({"sequence_error", s, {{EventKind::SequenceError, frame_time(0, INCIDENT) - 0.0 + 0.0001, 1}}});
  }
  {
    ShowScript s;
    // Nine frames, 528 to 536, are held back, and the drop is expected when frame 537 arrives at
    // about 12.205 s. The pause is far below the loss timeout, and held frames use up no sequence
    // number, so neither a loss nor a gap follows.
    s.change = [](StreamFrame& f) { if (at(f, 0, INCIDENT, INCIDENT + 0.2)) f.send = false; };
    table.push_back({"rate_drop", s, {{EventKind::RateDrop, frame_time(0, INCIDENT + 0.2), 1}}});
  }
  {
    ShowScript s;
    // The stream keeps sending zeros, so the source is not lost, and a second away is too long for
    // a glitch.
    s.change = [](StreamFrame& f) { if (at(f, 1, INCIDENT, INCIDENT + 1)) f.levels.assign(512, 0); };
    table.push_back({"universe_dark and universe_back", s,
                     {{EventKind::UniverseDark, frame_time(1, INCIDENT), 2},
                      {EventKind::UniverseBack, frame_time(1, INCIDENT + 1), 2}}});
  }
  {
    ShowScript s;
    // A second controller on Port-Address 4 for a second, flipping channel 9 between above
    // and below the first one's level every frame: HTP hands the channel back and forth.
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      if (t < INCIDENT - 1e-6 || t >= INCIDENT + 1 - 1e-6) return;
      std::vector<std::uint8_t> levels(512, 0);
      // The first controller holds channel 9 at 180, between these two levels. Even frames send
      // 255 and win, odd ones send 100 and lose, starting with a win on frame 528.
      levels[8] = (std::lround(t / FRAME_SECONDS) % 2 == std::lround(INCIDENT / FRAME_SECONDS) % 2) ? 255 : 100;
      out.push_back(artnet_entry(t + 0.0003, OTHER_IP, artdmx_datagram(4, 512, levels)));
    };
    const double first = frame_time(0, INCIDENT) + 0.0003;
    // The loss needs another 10 s after the last frame, at about 22.98 s, still inside the show.
    const double last = frame_time(0, INCIDENT + 1) - FRAME_SECONDS + 0.0003;
    table.push_back({"slot_fight", s,
                     {{EventKind::SourceAppeared, first, 4},
                      // The fifth change of hands, the first counted once both were there.
                      {EventKind::SlotFight, first + 5 * FRAME_SECONDS, 4, 9},
                      {EventKind::SourceLost, last + 10, 4}}});
  }
  {
    ShowScript s;
    // Channel 30 lies in the steady wash at 200, so it is held before the jump and returns to the
    // same level. On channels 1-24 the fade would blur both.
    s.change = [](StreamFrame& f) { if (at(f, 0, INCIDENT, INCIDENT + FRAME_SECONDS / 2)) f.levels[29] = 0; };
    table.push_back({"glitch", s, {{EventKind::Glitch, t0, 1, 30}}});
  }
  {
    ShowScript s;
    s.node_answers = [](double poll) { return poll < INCIDENT; };
    // Polls go out at 0.5 s and every 3 s after. Those at 12.5, 15.5 and 18.5 get no answer, and
    // the node counts as gone 2.5 s after the third.
    table.push_back({"node_gone", s, {{EventKind::NodeGone, 18.5 + 2.5}}});
  }
  {
    ShowScript s;
    // Only the poll at 0.5 is answered before the incident. The misses at 3.5, 6.5 and 9.5 make
    // the node gone at 12.0, and its reply to the poll at 12.5 comes 5 ms later.
    s.node_answers = [](double poll) { return poll < 3 || poll >= INCIDENT; };
    table.push_back({"node_back", s, {{EventKind::NodeGone, 9.5 + 2.5}, {EventKind::NodeBack, 12.5 + 0.005}}});
  }
  {
    ShowScript s;
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      if (std::abs(t - INCIDENT) > FRAME_SECONDS / 2) return;
      E131Packet p;
      p.universe = 0;  // E1.31 data universes are 1-63999
      p.channels.assign(512, 1);
      out.push_back(sacn_entry(t + 0.0003, OTHER_IP, p.build()));
    };
    table.push_back({"rule_violation: universe out of range", s, {{EventKind::RuleViolation, t0 + 0.0003}}});
  }
  {
    ShowScript s;
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      if (std::abs(t - INCIDENT) > FRAME_SECONDS / 2) return;
      E131Packet p;
      p.channels.assign(512, 1);
      auto bytes = p.build();
      bytes.resize(100);  // cut inside the framing layer
      out.push_back(sacn_entry(t + 0.0003, OTHER_IP, bytes));
    };
    table.push_back({"rule_violation: malformed", s, {{EventKind::RuleViolation, t0 + 0.0003}}});
  }
  {
    ShowScript s;
    s.extra = [](double t, std::vector<CaptureEntry>& out) {
      if (t < INCIDENT - 1e-6 || t > INCIDENT + 0.2) return;
      E131Packet p;
      p.source_name = "Too high";
      // A CID of its own keeps this source from clashing with the desk's default one, which would
      // add a conflict event.
      p.cid[0] = 0x99;
      p.universe = 6;
      p.priority = 201;
      // The number goes up with the frames, so the priority is the only rule broken. Nine packets
      // break it within 0.2 s and are expected as one merged event.
      p.sequence = static_cast<std::uint8_t>(std::lround(t / FRAME_SECONDS));
      p.channels.assign(512, 10);
      out.push_back(sacn_entry(t + 0.0003, OTHER_IP, p.build()));
    };
    const double first = frame_time(0, INCIDENT) + 0.0003;
    const double last = frame_time(0, INCIDENT + 0.2) - FRAME_SECONDS + 0.0003;
    table.push_back({"rule_violation: priority above 200", s,
                     {{EventKind::SourceAppeared, first, 6}, {EventKind::RuleViolation, first, 6},
                      {EventKind::SourceLost, last + 2.5, 6}}});
  }
  return table;
}

CaptureEvents read_show(const std::vector<CaptureEntry>& entries) {
  // The reader pulls one datagram per call, and an empty result ends the stream. The position
  // lives here, outside the lambda, so it carries over between calls.
  std::size_t next = 0;
  return events_of_datagrams(
      [&]() -> std::optional<CapturedDatagram> {
        if (next == entries.size()) return std::nullopt;
        const CaptureEntry& e = entries[next++];
        return CapturedDatagram{e.time_ns, e.endpoints, e.payload};
      },
      CaptureFileReader::lighting_ports());
}

std::string listed(const CaptureEvents& events) {
  std::string text;
  for (const auto& shown : events.events) text += event_line(shown, events.clock) + "\n";
  return text;
}

// The events a clean show starts with: every source and the node appear.
bool start_up(const ShownEvent& shown) { return shown.event.kind == EventKind::SourceAppeared && shown.event.time < 0.1; }

TEST(CleanShow, TenMinutesOfFadesChasesAndPixelsGiveNoEventButTheSourcesAppearing) {
  const CaptureEvents events = read_show(show_traffic(600));
  // Four streams at 44 frames for 600 s make 105,600 datagrams. Without this check, a run that
  // read nothing would also show no stray events.
  ASSERT_GT(events.datagrams, 600u * 44 * 4);
  std::vector<ShownEvent> others;
  for (const auto& shown : events.events) {
    if (!start_up(shown)) others.push_back(shown);
  }
  EXPECT_TRUE(others.empty()) << listed(events);
  // The desk once on universes 1-3 and the controller once: aggregated, two lines.
  EXPECT_EQ(events.events.size(), 2u) << listed(events);
}

TEST(Incidents, EachIsFoundAtItsTimeAndNothingElse) {
  TempFolder folder("events");
  for (const Incident& incident : incidents()) {
    SCOPED_TRACE(incident.name);
    const std::string path = (folder.path() / "incident.pcapng").string();
    // Each incident overwrites the same file, so it must be read before the next one is written.
    write_bytes(path, pcapng_bytes(show_traffic(SHOW_SECONDS, incident.script)));
    const auto read = events_of_capture(path);
    ASSERT_TRUE(std::holds_alternative<CaptureEvents>(read));
    const auto& events = std::get<CaptureEvents>(read);
    std::vector<ShownEvent> found;
    for (const auto& shown : events.events) {
      if (!start_up(shown)) found.push_back(shown);
    }
    // The loop below indexes both lists with one counter, so a different length has to stop here.
    // That ends the whole test, and later incidents are not tried.
    ASSERT_EQ(found.size(), incident.expected.size()) << listed(events);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Expected& want = incident.expected[i];
      EXPECT_EQ(found[i].event.kind, want.kind) << listed(events);
      EXPECT_NEAR(found[i].event.time, want.time, FRAME_SECONDS) << listed(events);
      // Node events and packets without a usable universe leave this unset, and then it is not
      // compared.
      if (want.universe) {
        EXPECT_EQ(found[i].event.universe, *want.universe);
      }
      if (want.channel) {
        EXPECT_EQ(found[i].event.channel, *want.channel);
      }
    }
  }
}

}  // namespace
}  // namespace lumivane
