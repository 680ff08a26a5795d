// SPDX-License-Identifier: Apache-2.0
// The memory a flood of sACN universe discovery costs the monitor: 1 100 made-up sources,
// each announcing 256 pages of 512 universes, then the universe list read once as the
// viewer reads it, then the sources left to expire. Prints the resident memory at each
// step. Not a Google Benchmark: it measures memory, once.

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "monitor/monitor_state.h"

using namespace lumivane;

namespace {

constexpr std::size_t SOURCES = 1100;
constexpr std::size_t PAGES = 256;

// VmRSS or VmHWM of /proc/self/status, in MiB.
double status_mib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0;
}

void report(const char* step) {
  std::printf("%-44s resident %7.1f MiB   peak %7.1f MiB\n", step, status_mib("VmRSS"), status_mib("VmHWM"));
}

}  // namespace

int main() {
  double now = 100.0;
  MonitorState state([&] { return now; });
  report("monitor made");

  std::array<std::uint8_t, SACN_SOURCE_NAME_SIZE> name{};
  std::copy_n("Flood", 5, name.begin());
  std::vector<std::uint8_t> list(SACN_DISCOVERY_MAX_UNIVERSES * 2);
  for (std::size_t source = 0; source < SOURCES; ++source) {
    for (std::size_t page = 0; page < PAGES; ++page) {
      for (std::size_t i = 0; i < SACN_DISCOVERY_MAX_UNIVERSES; ++i) {
        const auto universe = static_cast<UniverseId>(1 + (page * SACN_DISCOVERY_MAX_UNIVERSES + i) % SACN_UNIVERSE_LAST);
        list[2 * i] = static_cast<std::uint8_t>(universe >> 8);
        list[2 * i + 1] = static_cast<std::uint8_t>(universe & 0xFF);
      }
      SacnDiscoveryPage announcement;
      announcement.cid[14] = static_cast<std::uint8_t>(source >> 8);
      announcement.cid[15] = static_cast<std::uint8_t>(source & 0xFF);
      announcement.source_name = name;
      announcement.page = static_cast<std::uint8_t>(page);
      announcement.last_page = PAGES - 1;
      announcement.universe_list = list;
      state.record_packet({.data = announcement,
                           .source_ip = static_cast<std::uint32_t>(0x0A000000 + source),
                           .received_at = now});
    }
  }
  report("after 1 100 sources x 256 pages");
  {
    const auto rows = state.universe_summaries();
    std::printf("universe list: %zu rows, the first announced by %zu sources\n", rows.size(),
                rows.empty() ? std::size_t{0} : rows.front().announcers);
    report("while the universe list is read");
  }
  report("after it");

  now += 60.0;  // every announcement expired; the next read of the list forgets them
  std::printf("universe list: %zu rows\n", state.universe_summaries().size());
  report("after the sources expired");
  return 0;
}
