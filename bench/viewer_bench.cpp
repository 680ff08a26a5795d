// SPDX-License-Identifier: Apache-2.0
// The universe viewer's refresh, offscreen, with a list of 1000 and of 32 768 universes:
//
// - BM_GridRefresh: the 512-cell grid given the next frame and repainted into the
//   window's backing store, with every cell changed (the worst case, two frames that
//   differ in every channel) and with eight cells changed (a fader moving).
// - BM_WindowRefresh: one whole periodic refresh as the running window does it 20 times a
//   second: universe list, levels, sources, drop counters, and the repaint.
//
// "us_cpu" is the user-interface thread's CPU time per refresh; "core_%_at_20/s" the share
// of one core that 20 refreshes a second use.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <ctime>
#include <memory>
#include <vector>

#include "display/viewer_text.h"
#include "ui/viewer/viewer_source.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/level_grid_canvas.h"

namespace lumivane {
namespace {

constexpr UniverseId SELECTED = 1;

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A monitor with `universes` universes, the selected one fed by two sACN sources and
// changing at every read: `changed` channels differ between one read and the next.
class BusyMonitor : public ViewerSource {
 public:
  BusyMonitor(int universes, int changed) {
    for (int u = 0; u < universes; ++u) {
      UniverseSummary row;
      row.universe = static_cast<UniverseId>(u);
      row.protocol = u % 3 == 0 ? Protocol::sACN : Protocol::ArtNet;
      row.live_sources = static_cast<std::size_t>(u % 4);
      row.packets_per_second = 40.0 + u % 7;
      row.last_seen = 99.0 - (u % 50) * 0.1;
      rows_.push_back(row);
    }
    for (int f = 0; f < 2; ++f) {
      std::vector<std::uint8_t> levels(DMX_CHANNELS);
      for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool moves = static_cast<int>(i) < changed;
        levels[i] = static_cast<std::uint8_t>(moves ? i * 37 + 11 + f * 101 : i);
      }
      frames_[f] = DmxFrame(levels);
    }
    SourceView a;
    a.protocol = Protocol::sACN;
    a.name = "Desk A";
    a.priority = 120;
    SourceView b = a;
    b.name = "Desk B";
    b.priority = 100;
    detail_.universe = SELECTED;
    detail_.sources = {a, b};
    detail_.owners.fill({0, SlotReason::Priority});
  }

  std::vector<UniverseSummary> universe_summaries() const override { return rows_; }
  std::optional<UniverseDetail> universe_detail(UniverseId) const override {
    UniverseDetail detail = detail_;
    detail.frame = frames_[next_++ & 1];
    return detail;
  }
  DropCounts drop_counts() const override { return {}; }
  std::uint64_t polls_heard() const override { return 0; }
  double now() const override { return 100.0; }

 private:
  std::vector<UniverseSummary> rows_;
  DmxFrame frames_[2];
  UniverseDetail detail_;
  mutable unsigned next_ = 0;
};

void report_cpu(benchmark::State& state, double used) {
  const double per_refresh = used / static_cast<double>(state.iterations());
  state.counters["us_cpu"] = per_refresh * 1e6;
  state.counters["core_%_at_20/s"] = per_refresh * 20.0 * 100.0;
}

void process_events() { QApplication::processEvents(QEventLoop::AllEvents); }

// Args: universes in the list, channels that change per refresh.
void BM_GridRefresh(benchmark::State& state) {
  BusyMonitor monitor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ViewerWindow window(monitor, {}, SELECTED);
  window.show();
  process_events();
  double used = 0;
  for (auto _ : state) {
    const double began = thread_cpu_seconds();
    window.cv_levels->show_detail(*monitor.universe_detail(SELECTED));
    process_events();  // the repaint into the backing store
    used += thread_cpu_seconds() - began;
  }
  report_cpu(state, used);
}
BENCHMARK(BM_GridRefresh)
    ->ArgsProduct({{1000, 32768}, {512, 8}})
    ->ArgNames({"universes", "changed"})
    ->Unit(benchmark::kMicrosecond);

// One whole refresh with the list sorted by rate, the busiest sort.
void BM_WindowRefresh(benchmark::State& state) {
  BusyMonitor monitor(static_cast<int>(state.range(0)), 512);
  ViewerWindow window(monitor, {}, SELECTED);
  window.table_universes->sortByColumn(static_cast<int>(UniverseColumn::Rate), Qt::DescendingOrder);
  window.show();
  process_events();
  double used = 0;
  for (auto _ : state) {
    const double began = thread_cpu_seconds();
    window.refresh();
    process_events();
    used += thread_cpu_seconds() - began;
  }
  report_cpu(state, used);
}
BENCHMARK(BM_WindowRefresh)->Arg(1000)->Arg(32768)->ArgName("universes")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
