// SPDX-License-Identifier: Apache-2.0
#include "display/control_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

constexpr double NOW = 100.0;

SourceView source(const char* name, SourceStatus status = SourceStatus::Live, double last_seen = NOW) {
  SourceView s;
  s.protocol = Protocol::sACN;
  s.ip = 0x0A000001;
  s.name = name;
  s.status = status;
  s.last_seen = last_seen;
  return s;
}

// Channels first to last (from 1) won by source `index` for `reason`.
struct Won {
  std::size_t first;
  std::size_t last;
  std::int16_t index;
  SlotReason reason;
  bool per_address = false;
};

UniverseDetail universe(std::vector<SourceView> sources, const std::vector<Won>& won, std::size_t channels = 512) {
  UniverseDetail detail;
  detail.universe = 1;
  detail.frame = DmxFrame(std::vector<std::uint8_t>(channels, 0));
  detail.sources = std::move(sources);
  for (const Won& w : won) {
    for (std::size_t channel = w.first; channel <= w.last; ++channel) {
      detail.owners[channel - 1] = {w.index, w.reason, 100, w.per_address};
    }
  }
  return detail;
}

TEST(ControlText, SaysWhoDrivesTheUniverse) {
  SourceView artnet = source("");
  artnet.protocol = Protocol::ArtNet;
  artnet.ip = 0x0A000102;
  struct Case {
    const char* what;
    std::optional<UniverseDetail> detail;
    const char* text;
  };
  const Case cases[] = {
      {"never received", std::nullopt, "no live source"},
      {"one source", universe({source("Desk A")}, {{1, 512, 0, SlotReason::Single}}), "Desk A drives the universe"},
      {"one source of a short frame", universe({source("Desk A")}, {{1, 24, 0, SlotReason::Single}}, 24),
       "Desk A drives the universe"},
      {"one source leaving channels at per-address 0",
       universe({source("Desk A")}, {{1, 500, 0, SlotReason::Single, true}}), "Desk A drives 500 of 512 channels"},
      {"a source without a name goes by its address", universe({artnet}, {{1, 512, 0, SlotReason::Single}}),
       "10.0.1.2 drives the universe"},
      {"two merged by highest level",
       universe({source("Desk A"), source("Desk B")},
                {{1, 372, 0, SlotReason::Htp}, {373, 512, 1, SlotReason::Htp}}),
       "2 sources: Desk A 372 channels, Desk B 140 (HTP)"},
      {"the winner by priority first, the loser with none",
       universe({source("Desk A"), source("Desk B")}, {{1, 512, 1, SlotReason::Priority}}),
       "2 sources: Desk B 512 channels, Desk A 0 (priority)"},
      {"per-address priorities splitting the universe, some channels undriven",
       universe({source("Desk A"), source("Desk B"), source("Backup")},
                {{1, 10, 1, SlotReason::Priority, true},
                 {11, 500, 0, SlotReason::Priority, true},
                 {501, 510, 2, SlotReason::Htp}}),
       "3 sources: Desk A 490 channels, Desk B 10, Backup 10 (per-address priority, HTP), 2 not driven"},
      {"universe priority and HTP at once",
       universe({source("Desk A"), source("Desk B"), source("Desk C")},
                {{1, 1, 0, SlotReason::Priority}, {2, 512, 1, SlotReason::Htp}}),
       "3 sources: Desk B 511 channels, Desk A 1, Desk C 0 (priority, HTP)"},
      {"a lost source does not count",
       universe({source("Desk A", SourceStatus::Lost, 60), source("Desk B")}, {{1, 512, 1, SlotReason::Single}}),
       "Desk B drives the universe"},
      {"nobody live: the last one heard",
       universe({source("Desk A", SourceStatus::Lost, 88), source("Desk B", SourceStatus::Lost, 70)}, {}),
       "no live source (last: Desk A, lost 12 s ago)"},
      {"nobody live: the last one ended its stream",
       universe({source("Desk A", SourceStatus::Lost, 50), source("Desk B", SourceStatus::Terminated, 95.5)}, {}),
       "no live source (last: Desk B, terminated 4.5 s ago)"},
      {"a name's bidirectional controls are written out",
       universe({source("desk\u202Egnp.exe")}, {{1, 512, 0, SlotReason::Single}}),
       "desk[U+202E]gnp.exe drives the universe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(control_text(c.detail, NOW), c.text);
  }
}

}  // namespace
}  // namespace lumivane
