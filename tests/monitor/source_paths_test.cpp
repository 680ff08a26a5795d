// SPDX-License-Identifier: Apache-2.0
#include "monitor/source_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

// A path is an interface index together with a flag for IPv6. ETH0 and ETH0_V6 share index 2 but
// count as two paths.
constexpr SourcePath ETH0{2, false};
constexpr SourcePath ETH1{3, false};
constexpr SourcePath ETH0_V6{2, true};

// Stands in for the system's interface lookup. Indexes other than 2 and 3 get a made-up name such
// as "if4".
std::string name_of(std::uint32_t index) {
  switch (index) {
    case 2:
      return "eth0";
    case 3:
      return "eth1";
    default:
      return "if" + std::to_string(index);
  }
}

// Equal fingerprints stand for the same packet. Times are in seconds and must not run backwards
// within a case.
struct Arrival {
  SourcePath path;
  std::uint64_t fingerprint;
  double at;
  bool copy;  // what the rule says of it
};

struct PathCase {
  std::string name;
  std::vector<Arrival> arrivals;
  std::string seen_on;  // the paths at the last arrival's time
};

// A packet is a copy only if its fingerprint was heard recently on a different path: 60 ms later
// it is still refused, 300 ms later it counts as new. A refused copy still marks its path as
// heard, which is why eth1 is listed when all it delivered was copies.
TEST(SourcePaths, ACopyOnAnotherPathCountsOnceARepeatOnOnePathIsNoCopy) {
  const std::vector<PathCase> cases = {
      {"one interface: every datagram is taken, a repeated sequence included",
       {{ETH0, 1, 0.000, false}, {ETH0, 2, 0.025, false}, {ETH0, 2, 0.030, false}},
       "eth0"},
      {"a second NIC on the same VLAN: each packet twice, the later copy refused",
       {{ETH0, 1, 0.000, false},
        {ETH1, 1, 0.0002, true},
        {ETH1, 2, 0.025, false},  // eth1 may win the race: then eth0's is the copy
        {ETH0, 2, 0.0251, true},
        {ETH0, 3, 0.050, false},
        {ETH1, 3, 0.0503, true}},
       "eth0 and eth1"},
      {"dual stack: the same CID and sequence over IPv4 and IPv6 on one interface",
       {{ETH0, 7, 0.000, false}, {ETH0_V6, 7, 0.0001, true}, {ETH0_V6, 8, 0.025, false}, {ETH0, 8, 0.0252, true}},
       "eth0 (IPv4) and eth0 (IPv6)"},
      {"a path lagging by several packets still yields copies",
       {{ETH0, 1, 0.000, false},
        {ETH0, 2, 0.025, false},
        {ETH0, 3, 0.050, false},
        {ETH1, 1, 0.060, true},
        {ETH1, 2, 0.061, true},
        {ETH1, 3, 0.062, true}},
       "eth0 and eth1"},
      {"the same number on another path long after is a new packet (the sequence came round)",
       {{ETH0, 5, 0.000, false}, {ETH1, 5, 0.300, false}},
       "eth0 and eth1"},
      {"a path silent for 2.5 s is no longer shown",
       {{ETH0, 1, 0.000, false}, {ETH1, 1, 0.001, true}, {ETH0, 2, 2.000, false}, {ETH0, 3, 2.501, false}},
       "eth0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, since remembered fingerprints would turn the next case's first
    // arrivals into copies.
    SourcePaths paths;
    std::uint64_t copies = 0;
    for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
      const Arrival& a = c.arrivals[i];
      SCOPED_TRACE("arrival " + std::to_string(i));
      EXPECT_EQ(paths.is_copy(a.path, a.fingerprint, a.at), a.copy);
      copies += a.copy ? 1 : 0;
    }
    EXPECT_EQ(paths.copies(), copies);
    EXPECT_EQ(paths_text(paths.paths(c.arrivals.back().at), name_of), c.seen_on);
  }
}

TEST(SourcePaths, PathsBeyondFourAreJudgedAndListedOnceOneIsLost) {
  SourcePaths paths;
  // All five paths bring fingerprint 9 within 5 ms, so the first is taken and the other four are
  // copies, the fifth included although it is not listed.
  for (std::uint32_t i = 1; i <= 5; ++i) EXPECT_EQ(paths.is_copy({i, false}, 9, 0.001 * i), i > 1);
  EXPECT_EQ(paths_text(paths.paths(0.01), name_of), "if1, eth0, eth1 and if4") << "five heard, four listed";
  // Fresh fingerprints at 2.0 s keep paths 2 to 4 alive, while path 1 was last heard at 0.001 s.
  // By 2.6 s it is past the 2.5 s limit, and path 5 takes the free place with its arrival.
  for (std::uint32_t i = 2; i <= 4; ++i) paths.is_copy({i, false}, 10 + i, 2.0);
  paths.is_copy({5, false}, 20, 2.6);  // if1 lost by now
  EXPECT_EQ(paths_text(paths.paths(2.6), name_of), "eth0, eth1, if4 and if5");
}

}  // namespace
}  // namespace lumivane
