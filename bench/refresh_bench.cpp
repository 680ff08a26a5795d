// SPDX-License-Identifier: Apache-2.0
// One display refresh as the running window does it, with a filled monitor state: the
// snapshot, 32 grid squares, 170 pixel squares in each colour order and ten strips with a
// full history. Measured without painting (the refresh's own work, each refresh's repaint
// done outside the timing) and with painting (the refresh, then the event loop turn that
// repaints what changed into the offscreen window, as the program does 20 or 50 times a
// second; and, as the worst case, a grab that renders the whole scroll area). Also the
// Device List: its worst redraw, scrolling through 200 000 rows, and beside them the
// table of items it replaced, filled again at each redraw.
//
// "core_%_at_50/s" is the share of one core that 50 refreshes a second would use, from the
// user-interface thread's CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/lumivane_engine.h"
#include "network/net_interfaces.h"
#include "network/udp_socket.h"
#include "ui/display_refresh.h"
#include "ui/lumivane_app.h"
#include "ui/monitor_panels.h"
#include "ui/panels/device_section.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/wave_canvas.h"
#include "ui/panels/wave_section.h"

namespace lumivane {
namespace {

// Every universe stays active for the whole run.
constexpr double FIXED_NOW = 100.0;
// 680 channels, so that "RGBW" too has all 170 pixels present.
constexpr std::size_t FRAME_CHANNELS = 680;
constexpr UniverseId SELECTED_UNIVERSE = 0;  // Net 1, Sub-Net 0, Universe 0

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The user-interface thread's CPU time over the timed parts of a benchmark, turned into
// the share of one core that 50 refreshes a second use.
class CoreShare {
 public:
  void begin() { started_ = thread_cpu_seconds(); }
  void end() { used_ += thread_cpu_seconds() - started_; }
  void report(benchmark::State& state) const {
    const double per_refresh = used_ / static_cast<double>(state.iterations());
    state.counters["us_cpu/refresh"] = per_refresh * 1e6;
    state.counters["core_%_at_50/s"] = per_refresh * 50.0 * 100.0;
  }

 private:
  double started_ = 0.0;
  double used_ = 0.0;
};

DmxFrame busy_frame(int phase) {
  std::vector<std::uint8_t> values(FRAME_CHANNELS);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::uint8_t>(i * 37 + 11 + phase * 101);
  return DmxFrame(values);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The main window, running, on loopback: the receiver listens on ephemeral ports, and the
// poll, the output sender and the link all send to one loopback socket nobody reads.
class RunningWindow {
 public:
  RunningWindow() {
    sink_.bind({*parse_ipv4("127.0.0.1"), 0});
    EngineOptions options;
    options.receivers.artnet.port = 0;
    options.receivers.artnet.poll_target = sink_.local_endpoint();
    options.receivers.artnet.diagnostics = [](const std::string&) {};
    options.receivers.sacn.port = 0;
    options.receivers.sacn.diagnostics = [](const std::string&) {};
    options.output_port = sink_.local_endpoint().port;
    options.diagnostics = [](const std::string&) {};
    options.clock = [] { return FIXED_NOW; };
    app_ = std::make_unique<LumivaneApp>(std::move(options));
    app_->combo_ip->setCurrentIndex(app_->combo_ip->findText("127.0.0.1"));
    app_->panels()->entry_json_port->setText(QString::number(sink_.local_endpoint().port));
    app_->show();
    fill_state();
    app_->start_app();
    pump_until([this] { return engine().is_running(); }, 3000);
    pump_for(700);  // the first refresh, the table and START's poll 500 ms later are behind us

    app_->panels()->pixels->cv_pix->installEventFilter(&pixel_paints);
    app_->panels()->waves->wave_canvases[0]->installEventFilter(&wave_paints);
  }

  ~RunningWindow() {
    app_->stop_app();
    pump_for(100);
  }

  LumivaneEngine& engine() { return app_->engine(); }
  MonitorPanels& panels() { return *app_->panels(); }
  LumivaneApp& app() { return *app_; }
  bool running() { return engine().is_running(); }

  void set_colour_order(int index) {
    panels().pixels->combo_color->setCurrentIndex(index);
    pump_for(20);
  }

  // The selected universe gets the next of two frames that differ in every channel, so
  // that every pixel square and every strip changes.
  void next_frame() { engine().state().store_frame(SELECTED_UNIVERSE, frames_[next_++ & 1]); }

  static void process_events() { QApplication::processEvents(QEventLoop::AllEvents); }
  static void pump_for(int ms) {
    pump_until([] { return false; }, ms);
  }
  template <typename Done>
  static void pump_until(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  PaintCounter pixel_paints;
  PaintCounter wave_paints;

 private:
  // All 16 universes of the selected Sub-Net and one universe in each other Sub-Net of
  // Net 1, so that all 32 squares are lit; a few senders in the device table.
  void fill_state() {
    MonitorState& state = engine().state();
    const DmxFrame frame = busy_frame(0);
    std::vector<UniverseId> universes;
    for (UniverseId u = 0; u < 16; ++u) universes.push_back(u);
    for (UniverseId sub = 1; sub < 16; ++sub) universes.push_back(static_cast<UniverseId>(sub * 16 + 3));
    for (std::size_t i = 0; i < universes.size(); ++i) {
      DmxData data;
      data.frame = frame;
      const auto source = host_order(*parse_ipv4("10.0.0." + std::to_string(1 + i % 4)));
      state.record_packet({universes[i], std::move(data), source, state.now()});
    }
  }

  UdpSocket sink_;
  std::unique_ptr<LumivaneApp> app_;
  DmxFrame frames_[2] = {busy_frame(0), busy_frame(1)};
  unsigned next_ = 0;
};

RunningWindow* window = nullptr;

const char* order_name(int index) {
  static const char* const names[] = {"RGB", "GRB", "BRG", "RGBW"};
  return names[index];
}

// The refresh's own work: snapshot, squares, pixels, strips, and the repaint requests it
// makes. The repaint itself runs outside the timing, so that requests do not pile up.
void BM_RefreshWork(benchmark::State& state) {
  if (!window->running()) state.SkipWithError("the monitor did not start");
  window->set_colour_order(static_cast<int>(state.range(0)));
  state.SetLabel(order_name(static_cast<int>(state.range(0))));
  DisplayRefresh& refresh = *window->panels().refresh;
  CoreShare share;
  for (auto _ : state) {
    share.begin();
    window->next_frame();
    refresh.update_ui_frame();
    share.end();
    state.PauseTiming();
    RunningWindow::process_events();
    state.ResumeTiming();
  }
  share.report(state);
}
BENCHMARK(BM_RefreshWork)->DenseRange(0, 3)->ArgName("order")->Unit(benchmark::kMicrosecond);

// The refresh and the event loop turn that paints what it changed into the window's
// offscreen backing store, as the running program does.
void BM_RefreshPainted(benchmark::State& state) {
  if (!window->running()) state.SkipWithError("the monitor did not start");
  window->set_colour_order(static_cast<int>(state.range(0)));
  state.SetLabel(order_name(static_cast<int>(state.range(0))));
  DisplayRefresh& refresh = *window->panels().refresh;
  const long pixel_paints = window->pixel_paints.paints;
  const long wave_paints = window->wave_paints.paints;
  CoreShare share;
  for (auto _ : state) {
    share.begin();
    window->next_frame();
    refresh.update_ui_frame();
    RunningWindow::process_events();
    share.end();
  }
  const auto iterations = static_cast<double>(state.iterations());
  // 1.0 each shows that every refresh really reached the window.
  state.counters["pixel_paints/refresh"] =
      static_cast<double>(window->pixel_paints.paints - pixel_paints) / iterations;
  state.counters["wave_paints/refresh"] =
      static_cast<double>(window->wave_paints.paints - wave_paints) / iterations;
  share.report(state);
}
BENCHMARK(BM_RefreshPainted)->DenseRange(0, 3)->ArgName("order")->Unit(benchmark::kMicrosecond);

// The worst case: the refresh, then the whole visible scroll area rendered afresh.
void BM_RefreshGrabScrollArea(benchmark::State& state) {
  if (!window->running()) state.SkipWithError("the monitor did not start");
  window->set_colour_order(0);
  DisplayRefresh& refresh = *window->panels().refresh;
  QScrollArea* scroll_area = window->app().canvas;
  CoreShare share;
  for (auto _ : state) {
    share.begin();
    window->next_frame();
    refresh.update_ui_frame();
    const QPixmap picture = scroll_area->grab();
    benchmark::DoNotOptimize(picture.cacheKey());
    share.end();
    state.PauseTiming();
    RunningWindow::process_events();  // the ordinary repaint, not counted here
    state.ResumeTiming();
  }
  share.report(state);
}
BENCHMARK(BM_RefreshGrabScrollArea)->Unit(benchmark::kMicrosecond);

// What an Art-Net node of four output ports told in its poll reply, shared by the rows.
std::shared_ptr<const NodeDetails> four_port_node() {
  static const auto node = [] {
    auto details = std::make_shared<NodeDetails>();
    details->long_name = "Node long name";
    details->node_report = "#0001 [0001] Power On Tests successful";
    for (std::uint8_t i = 0; i < 4; ++i) details->ports.push_back({1, i, PortDirection::Output, 0, i, 0x80});
    return details;
  }();
  return node;
}

// Even rows: senders known from their data; odd rows: nodes of four ports.
DeviceRow device_row(int i) {
  const std::string ip = "10." + std::to_string(i / 62500) + "." + std::to_string(i / 250 % 250) + "." +
                         std::to_string(1 + i % 250);
  if (i % 2 == 0) return {ip, {"Unknown Controller", "???", true}};
  const std::string name = "Node " + std::to_string(i);
  DeviceInfo node{name + " long name", "Artistic Licence Engineering Ltd.", false};
  node.node = four_port_node();
  return {ip, node};
}

std::vector<DeviceRow> device_rows(int first, int count) {
  std::vector<DeviceRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) rows.push_back(device_row(i));
  return rows;
}

// The Device List on its own, as big as in the window, painted offscreen.
struct ShownDeviceSection {
  DeviceSection section{[] {}, nullptr};
  ShownDeviceSection() {
    section.resize(520, section.sizeHint().height());
    section.show();
    RunningWindow::process_events();
  }
};

// The worst table redraw: the rows a flood adds within one redraw spacing appended to a
// table already holding `rows`, a thousand shown rows rewritten, and the event loop turn
// that lays out and paints the table. The table only grows, so every iteration adds to it.
void BM_DeviceListRedraw(benchmark::State& state) {
  const int existing = static_cast<int>(state.range(0));
  const int added = static_cast<int>(state.range(1));
  ShownDeviceSection shown;
  shown.section._refresh_tree({0, device_rows(0, existing), {}});
  RunningWindow::process_events();
  int next = existing;
  CoreShare share;
  for (auto _ : state) {
    state.PauseTiming();
    DeviceChanges changes{static_cast<std::size_t>(next), device_rows(next, added), {}};
    for (int i = 0; i < std::min(next, 1000); ++i) {
      DeviceRow row = device_row(i);
      row.info.name += " *";
      changes.updated.emplace_back(static_cast<std::size_t>(i), std::move(row));
    }
    next += added;
    state.ResumeTiming();
    share.begin();
    shown.section._refresh_tree(std::move(changes));
    RunningWindow::process_events();
    share.end();
  }
  share.report(state);
  state.counters["rows"] = static_cast<double>(next);
}
BENCHMARK(BM_DeviceListRedraw)
    ->ArgsProduct({{0, 200000}, {1000, 65536}})
    ->ArgNames({"rows", "added"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Scrolling through 200 000 rows: each step moves the view to another place and paints.
void BM_DeviceListScroll(benchmark::State& state) {
  ShownDeviceSection shown;
  shown.section._refresh_tree({0, device_rows(0, 200000), {}});
  RunningWindow::process_events();
  QScrollBar* bar = shown.section.tree_dev->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    bar->setValue(static_cast<int>((step++ * 7919L) % (bar->maximum() + 1)));
    RunningWindow::process_events();
  }
}
BENCHMARK(BM_DeviceListScroll)->Unit(benchmark::kMillisecond);

// For comparison, the table as it was before the model: a widget of items emptied and
// filled again with every device at each redraw.
void BM_DeviceListRedrawItemsReference(benchmark::State& state) {
  const std::vector<DeviceRow> rows = device_rows(0, static_cast<int>(state.range(0)));
  QTreeWidget tree;
  tree.setColumnCount(4);  // the columns the table had then
  tree.setRootIsDecorated(false);
  tree.setUniformRowHeights(true);
  tree.resize(520, 240);
  tree.show();
  RunningWindow::process_events();
  for (auto _ : state) {
    tree.clear();
    QList<QTreeWidgetItem*> items;
    for (const DeviceRow& device : rows) {
      items.push_back(new QTreeWidgetItem(
          QStringList{device_state_text(device.info), QString::fromStdString(device.ip),
                      QString::fromStdString(device.info.name), QString::fromStdString(device.info.mfg)}));
      for (int i = 0; i < 4; ++i) items.back()->setTextAlignment(i, i == 0 ? Qt::AlignCenter : Qt::AlignLeft);
    }
    tree.addTopLevelItems(items);
    RunningWindow::process_events();
  }
}
BENCHMARK(BM_DeviceListRedrawItemsReference)
    ->Arg(512)
    ->Arg(65536)
    ->ArgName("devices")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  {
    lumivane::RunningWindow running;
    lumivane::window = &running;
    benchmark::RunSpecifiedBenchmarks();
    lumivane::window = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
