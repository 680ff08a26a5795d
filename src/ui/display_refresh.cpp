// SPDX-License-Identifier: Apache-2.0
#include "ui/display_refresh.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <exception>
#include <string>

#include "display/pixel_colours.h"
#include "engine/lumivane_engine.h"
#include "ui/panels/device_section.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/held_overlay.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/wave_canvas.h"
#include "ui/panels/wave_section.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

constexpr int SELECTED_OUTLINE_WIDTH = 3;

SquareLook square_look(bool active, bool selected, bool marked) {
  return {active ? COLOR_ACTIVE : COLOR_INACTIVE, selected ? COLOR_SELECTED : LINE_GRID,
          selected ? SELECTED_OUTLINE_WIDTH : 1, marked};
}

}  // namespace

DisplayRefresh::DisplayRefresh(LumivaneEngine& engine, RefreshViews views, QObject* parent)
    : QObject(parent), engine_(engine), views_(views) {
  labelled_channels_.fill(-1);
  periodic_timer_.setSingleShot(true);
  periodic_timer_.setTimerType(Qt::PreciseTimer);
  connect(&periodic_timer_, &QTimer::timeout, this, [this] {
    // A timer armed in an earlier run has nothing more to do, even if a new run is up.
    if (engine_.run_control().is_current(ticket_)) update_ui_frame();
  });
  // Every setting a refresh reads is changed through the keyboard or the pointer.
  QCoreApplication::instance()->installEventFilter(this);
}

bool DisplayRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (quiet_) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
        wake();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void DisplayRefresh::wake() {
  if (!quiet_ || !periodic_timer_.isActive()) return;
  quiet_ = false;
  unchanged_refreshes_ = 0;
  periodic_timer_.start(0);
}

void DisplayRefresh::start_refresh_cycle() {
  periodic_timer_.stop();
  quiet_ = false;
  unchanged_refreshes_ = 0;
  ticket_ = engine_.run_control().latest();
  update_ui_frame();
}

void DisplayRefresh::update_ui_frame() {
  // Counted before the drawing reads the frames, so that no change slips in between.
  const std::uint64_t seen = engine_.state().frame_changes().count();
  const auto drawn = draw();
  if (!drawn) return;  // stopped: the cycle ends here
  ++counts_.periodic;
  unchanged_refreshes_ = drawn->changed ? 0 : std::min(unchanged_refreshes_ + 1, QUIET_AFTER);
  quiet_ = unchanged_refreshes_ == QUIET_AFTER && !drawn->lit && !engine_.watch_frames_for_display(seen);
  if (quiet_) {
    periodic_timer_.start(QUIET_DELAY);
    return;
  }
  // The delay is chosen anew each time, so switching High Speed acts from the next refresh.
  const bool high_speed = engine_.settings().high_speed_mode.load();
  periodic_timer_.start(high_speed ? HIGH_SPEED_DELAY : NORMAL_DELAY);
}

void DisplayRefresh::trigger_manual_update() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (draw()) {
          ++counts_.manual;
        } else {
          draw_selection();
        }
      },
      Qt::QueuedConnection);
}

bool DisplayRefresh::check_and_update_dev_list() {
  MonitorState& state = engine_.state();
  const double now = state.now();
  // The request is taken only when a redraw may happen, so that one arriving too soon
  // stays pending for the first refresh after the spacing has passed.
  if (now - last_dev_update_time_ <= TABLE_REDRAW_SPACING) return false;
  if (!state.take_dev_update_request()) return false;
  last_dev_update_time_ = now;
  try {
    views_.devices->_refresh_tree(state.device_table().take_changes(), now);
  } catch (const std::exception& error) {
    // The table keeps whatever rows were written.
    engine_.diagnostics()(std::string("Device List Error: ") + error.what());
  }
  return true;
}

std::optional<DisplayRefresh::Drawn> DisplayRefresh::draw() {
  if (!engine_.is_running()) return std::nullopt;
  Drawn drawn;
  drawn.changed = check_and_update_dev_list();

  const MonitorSettings& settings = engine_.settings();
  const auto net = settings.monitor_net.load();
  if (!net) return drawn;  // Net being retyped: nothing to select, try again next time
  const std::int64_t net_index = std::max<std::int64_t>(0, *net - 1);
  try {
    const ActivitySnapshot snapshot =
        engine_.state().snapshot(net_index, settings.monitor_sub.load(), settings.get_target_universe_id());
    // Each step draws whatever the others did.
    drawn.changed = draw_squares(snapshot, net_index) || drawn.changed;
    drawn.changed = draw_pixels(snapshot.frame) || drawn.changed;
    // The text's seconds move only when the hold starts; a refresh that redraws it never
    // counts as a change, so a held universe still lets the refresh go quiet.
    views_.cv_pix->set_held(snapshot.held_for ? held_since_text(*snapshot.held_for, replay_time_ns(engine_)) : QString());
    drawn.changed = draw_waves(snapshot.frame) || drawn.changed;
    drawn.lit = snapshot.active_subnets.any() || snapshot.active_universes.any();
  } catch (const std::exception& error) {
    // A failed drawing ends this refresh only; the cycle goes on at its usual pace.
    engine_.diagnostics()(std::string("Refresh Error: ") + error.what());
    drawn.changed = true;
  }
  return drawn;
}

void DisplayRefresh::draw_selection() {
  const MonitorSettings& settings = engine_.settings();
  const int sub = settings.monitor_sub.load();
  const int uni = settings.target_uni.load();
  for (int i = 0; i < GRID_SQUARES; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const SquareLook& sub_look = views_.cv_sub->rects()[at];
    const SquareLook& uni_look = views_.cv_uni->rects()[at];
    views_.cv_sub->set_square(i, square_look(sub_look.fill == COLOR_ACTIVE, i == sub, sub_look.marked));
    views_.cv_uni->set_square(i, square_look(uni_look.fill == COLOR_ACTIVE, i == uni, uni_look.marked));
  }
}

bool DisplayRefresh::draw_squares(const ActivitySnapshot& snapshot, std::int64_t net_index) {
  const MonitorSettings& settings = engine_.settings();
  const int sub = settings.monitor_sub.load();
  const int uni = settings.target_uni.load();
  const std::vector<UniverseId> marked =
      engine_.event_store()->universes_since(engine_.state().now() - EVENT_MARK_SECONDS);
  // The universes of the Net's Sub-Net squares, and of the chosen Sub-Net's Universe squares.
  const auto any_marked = [&](std::int64_t first, std::int64_t count) {
    const auto from = std::ranges::lower_bound(marked, first);
    return from != marked.end() && *from < first + count;
  };
  bool changed = false;
  for (int i = 0; i < GRID_SQUARES; ++i) {
    const auto bit = static_cast<std::size_t>(i);
    const bool sub_marked = any_marked(net_index * 256 + i * 16, 16);
    const bool uni_marked = any_marked(net_index * 256 + sub * 16 + i, 1);
    changed = views_.cv_sub->set_square(i, square_look(snapshot.active_subnets.test(bit), i == sub, sub_marked)) || changed;
    changed = views_.cv_uni->set_square(i, square_look(snapshot.active_universes.test(bit), i == uni, uni_marked)) || changed;
  }
  return changed;
}

bool DisplayRefresh::draw_pixels(const DmxFrame& frame) {
  // The order's text is read again only when the choice changes, not at every refresh.
  const int choice = views_.combo_color->currentIndex();
  if (choice != colour_choice_) {
    colour_choice_ = choice;
    colour_order_ =
        parse_colour_order(views_.combo_color->currentText().toStdString()).value_or(ColourOrder::RGB);
  }
  return views_.cv_pix->set_pixels(pixel_colours(frame.values(), colour_order_));
}

bool DisplayRefresh::draw_waves(const DmxFrame& frame) {
  const auto updates = wave_history_.append(frame.values(), engine_.settings().pulse_start_ch.load());
  bool changed = false;
  for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
    const WaveStripUpdate& update = updates[i];
    if (update.channel != labelled_channels_[i]) {  // the label's text is looked at only then
      const QString label = QString::number(update.channel);
      QLabel* wave_label = views_.waves->wave_labels[i];
      if (wave_label->text() != label) {
        wave_label->setText(label);
        changed = true;
      }
      labelled_channels_[i] = update.channel;
    }
    WaveCanvas* canvas = views_.waves->wave_canvases[i];
    if (update.update_line) changed = canvas->set_line(wave_history_.samples(i)) || changed;
    changed = canvas->set_value_text(QString::number(update.sample)) || changed;
  }
  return changed;
}

}  // namespace lumivane
