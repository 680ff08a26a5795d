// SPDX-License-Identifier: Apache-2.0
#include "ui/monitor_panels.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/universe_address.h"
#include "display/pixel_colours.h"
#include "ui/display_refresh.h"
#include "ui/viewer/viewer_windows.h"
#include "ui/viewer/monitor_viewer_source.h"
#include "ui/lumivane_app.h"
#include "ui/panels/device_section.h"
#include "ui/panels/generator_panel.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/held_overlay.h"
#include "ui/panels/link_section.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/replay_section.h"
#include "ui/panels/section_frame.h"
#include "ui/panels/snapshot_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/wave_section.h"
#include "ui/plain_text.h"
#include "ui/system_log.h"
#include "ui/theme.h"

namespace lumivane {

MonitorPanels::MonitorPanels(LumivaneApp& app, SystemLog& system_log)
    : QObject(&app), app_(app), system_log_(system_log) {}

MonitorPanels::~MonitorPanels() = default;

void MonitorPanels::create_scrollable_content(QWidget* parent) {
  LumivaneEngine& engine = app_.engine();
  auto* content = new QVBoxLayout(parent);
  content->setContentsMargins(12, 5, 12, 5);
  content->setSpacing(0);
  const auto add = [content](QWidget* section, int above, int below, int stretch = 0) {
    content->addSpacing(above);
    content->addWidget(section, stretch);
    content->addSpacing(below);
  };

  generator = new GeneratorPanel(engine, parent);
  add(generator, 5, 5);
  replay = new ReplaySection(
      engine, [this](const std::string& path) { return app_.replay_capture(path); },
      [this] { return app_.chosen_address(); },
      parent);
  add(replay, 0, 8);
  traffic = new TrafficSection(engine.settings(), parent);
  add(traffic, 0, 8);
  pixels = new PixelSection(engine.settings(), parent);
  add(pixels, 0, 8, 1);
  waves = new WaveSection(engine.settings(), parent);
  add(waves, 0, 8);
  devices = new DeviceSection([this] { app_.send_poll(); }, parent);
  add(devices, 0, 8);

  auto* log_section = titled_section("5. System Log", quiet_section_look(), parent);
  QWidget* log_body = section_body(*log_section, 0);
  auto* log_layout = new QVBoxLayout(log_body);
  log_layout->setContentsMargins(5, 5, 5, 5);
  system_log_.log_area()->setParent(log_body);
  log_layout->addWidget(system_log_.log_area());
  add(log_section, 0, 10);

  link = new LinkSection(parent);
  add(link, 0, 10);
  entry_json_ip = link->entry_json_ip;
  entry_json_port = link->entry_json_port;
  snapshot = new SnapshotSection(
      engine, [this] { return app_.chosen_address(); }, [this](const std::string& line) { system_log_.log(line); },
      parent);
  add(snapshot, 0, 10);

  traffic->cv_sub->on_click = [this](int idx) { on_sub_click(idx); };
  traffic->cv_uni->on_click = [this](int idx) { on_uni_click(idx); };
  traffic->cv_uni->on_right_click = [this](int idx, QPoint screen) { on_uni_right_click(screen, idx); };
  pixels->cv_pix->on_hover = [this](Point canvas, QPoint screen) { on_pix_hover(canvas, screen); };
  pixels->cv_pix->on_leave = [this] { on_pix_leave(); };
  pixels->cv_pix->on_click = [this](Point canvas) { on_pix_click(canvas); };

  uni_menu = new QMenu(parent);
  uni_menu->setTearOffEnabled(false);
  uni_menu->addAction("ALL 000 (0.5s)", this, [this] { do_uni_blackout(); });

  viewer_source_ = std::make_unique<MonitorViewerSource>(
      engine.state(), &engine.hold_board(),
      [&engine](UniverseId universe) { return engine.group_membership(universe); },
      [&engine] { return replay_time_ns(engine); },
      [&engine](UniverseId universe) {
        return std::ranges::binary_search(
            engine.event_store()->universes_since(engine.state().now() - EVENT_MARK_SECONDS), universe);
      });
  viewers = new ViewerWindows(
      *viewer_source_, [this](const std::string& line) { system_log_.log(line); }, &app_);
  connect(pixels->btn_view, &QPushButton::clicked, this, [this] { open_viewer(); });
  traffic->cv_uni->on_double_click = [this](int idx) { open_viewer(idx); };
  traffic->cv_uni->hover_text = [this](int idx) {
    const auto universe = universe_of(app_.engine().settings().monitor_sub.load(), idx);
    return universe ? viewers->universe_hover(*universe) : QString();
  };
  traffic->cv_sub->hover_text = [this](int idx) {
    const auto first = universe_of(idx, 0);
    return first ? viewers->subnet_hover(*first) : QString();
  };

  refresh = new DisplayRefresh(
      engine, {traffic->cv_sub, traffic->cv_uni, pixels->cv_pix, pixels->combo_color, waves, devices}, this);
  refresh->draw_selection();  // where START, the generator and the tools will act
}

void MonitorPanels::start_refresh_cycle() { refresh->start_refresh_cycle(); }

void MonitorPanels::show_running(bool running) {
  link->show_running(running);
  viewers->show_running(running);
}

void MonitorPanels::choose_protocol(Protocol protocol) {
  const bool moved = app_.engine().settings().choose_protocol(protocol);
  if (update_target_label() && moved) trigger_manual_update();
}

void MonitorPanels::on_sub_click(int idx) {
  app_.engine().settings().monitor_sub.store(idx);
  // Outlines move only with a refresh; with the Net box unreadable none is asked for.
  if (update_target_label()) trigger_manual_update();
}

void MonitorPanels::on_uni_click(int idx) {
  app_.engine().settings().target_uni.store(idx);
  if (update_target_label()) trigger_manual_update();
}

bool MonitorPanels::update_target_label() {
  const MonitorSettings& settings = app_.engine().settings();
  const auto net = settings.monitor_net.load();
  if (!net) return false;
  // The Net as typed, not reduced by one: the operator's own numbering.
  pixels->show_target(PixelSection::target_text(settings.protocol_mode.load(), *net, settings.monitor_sub.load(),
                                                settings.target_uni.load()));
  return true;
}

void MonitorPanels::trigger_manual_update() { refresh->trigger_manual_update(); }

int MonitorPanels::pixel_stride() const {
  const auto order = parse_colour_order(pixels->combo_color->currentText().toStdString());
  return channel_stride(order.value_or(ColourOrder::RGB));
}

void MonitorPanels::on_pix_hover(Point canvas, QPoint screen) {
  QLabel* tooltip = app_.tooltip;
  const auto pixel = pixel_at(canvas);
  if (!pixel) {
    tooltip->hide();
    return;
  }
  set_plain_text(*tooltip, QString::fromStdString(pixel_hover_text(*pixel, pixel_stride())));
  pixels->cv_pix->setAccessibleDescription(tooltip->text());
  tooltip->adjustSize();
  const QPoint in_window = app_.mapFromGlobal(screen);
  const Point place = tooltip_position({in_window.x(), in_window.y()}, {app_.width(), app_.height()});
  tooltip->move(place.x, place.y);
  tooltip->show();
  tooltip->raise();
}

void MonitorPanels::on_pix_leave() { app_.tooltip->hide(); }

void MonitorPanels::on_pix_click(Point canvas) {
  const auto pixel = pixel_at(canvas);
  if (!pixel) return;
  const int stride = pixel_stride();
  const int first = pixel_channels(*pixel, stride).first;
  if (app_.engine().settings().highlight_mode.load()) {
    app_.engine().highlight(first, stride, app_.chosen_address());
    return;
  }
  waves->spin_start->set_value(first);  // shows it even beyond the arrows' 503
}

void MonitorPanels::on_uni_right_click(QPoint screen, int idx) {
  clicked_uni_idx = idx;
  // A pop-up that does not block: the menu closes and releases the pointer by itself.
  uni_menu->popup(screen);
}

void MonitorPanels::do_uni_blackout() {
  app_.engine().do_uni_blackout(clicked_uni_idx, app_.chosen_address());
}

std::optional<UniverseId> MonitorPanels::universe_of(int sub, int uni) const {
  const auto net = app_.engine().settings().monitor_net.load();
  if (!net) return std::nullopt;
  return to_universe_id(universe_number(*net, sub, uni));
}

void MonitorPanels::open_viewer(std::optional<int> uni_idx) {
  const MonitorSettings& settings = app_.engine().settings();
  const auto universe =
      universe_of(settings.monitor_sub.load(), uni_idx.value_or(settings.target_uni.load()));
  if (!universe) {
    app_.log("Viewer: the Net box cannot be read; no universe to view");
    return;
  }
  viewers->open(*universe);
}

}  // namespace lumivane
