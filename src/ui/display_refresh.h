// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "display/pixel_colours.h"
#include "display/wave_strips.h"
#include "engine/run_control.h"

class QComboBox;

namespace lumivane {

class DeviceSection;
class GridCanvas;
class LumivaneEngine;
class PixelCanvas;
class WaveSection;
struct ActivitySnapshot;
class DmxFrame;

// The widgets a refresh draws into.
struct RefreshViews {
  GridCanvas* cv_sub = nullptr;
  GridCanvas* cv_uni = nullptr;
  PixelCanvas* cv_pix = nullptr;
  QComboBox* combo_color = nullptr;
  WaveSection* waves = nullptr;
  DeviceSection* devices = nullptr;
};

// How many refreshes have drawn since the program started, by kind.
struct RefreshCounts {
  int periodic = 0;
  int manual = 0;
};

// Turns the monitor state into what the panels show, while the monitor runs: the device
// table on request (at most about once a second), the activity and selection of the grid
// squares, the pixel colours and the ten strips. One periodic refresh is pending at any
// time of a run: START makes the first, each arms the next on one timer tied to the run,
// and a grid click adds one immediate refresh that arms nothing.
//
// A refresh repaints only what changed. Once QUIET_AFTER refreshes in a row changed
// nothing and no square is lit (so none can fade), the refresh goes quiet: the next one
// is QUIET_DELAY away, the table's own spacing, unless the monitor's frames change
// (LumivaneEngine::watch_frames_for_display, then wake()) or the operator touches the
// window first. Either brings the usual pace back at once.
class DisplayRefresh : public QObject {
 public:
  static constexpr std::chrono::milliseconds HIGH_SPEED_DELAY{20};
  static constexpr std::chrono::milliseconds NORMAL_DELAY{50};
  static constexpr double TABLE_REDRAW_SPACING = 1.0;
  static constexpr std::chrono::milliseconds QUIET_DELAY{1000};
  static constexpr int QUIET_AFTER = 3;

  DisplayRefresh(LumivaneEngine& engine, RefreshViews views, QObject* parent);

  // START: cancels anything an earlier run left pending and runs the new run's first refresh.
  void start_refresh_cycle();
  // One periodic refresh: draws, then arms the next while the run goes on.
  void update_ui_frame();
  // One refresh at the next turn of the event loop, arming nothing; between runs only the
  // selection's outlines move.
  void trigger_manual_update();
  // The selected Sub-Net's and universe's outlines, the squares' fills as they are.
  void draw_selection();
  // The table redraw throttle, the first step of every refresh; true when it redrew.
  bool check_and_update_dev_list();
  // The monitor's frames changed, or the operator acted: a quiet refresh comes at once.
  void wake();

  bool quiet() const { return quiet_; }
  bool periodic_pending() const { return periodic_timer_.isActive(); }
  std::chrono::milliseconds pending_delay() const { return periodic_timer_.intervalAsDuration(); }
  const RefreshCounts& counts() const { return counts_; }
  const WaveStrips& wave_history() const { return wave_history_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Drawn {
    bool changed = false;  // anything repainted
    bool lit = false;      // a square shows activity, which fades with time alone
  };
  // Steps 1-7 of a refresh; nothing when the monitor is not running.
  std::optional<Drawn> draw();
  bool draw_squares(const ActivitySnapshot& snapshot, std::int64_t net_index);
  bool draw_pixels(const DmxFrame& frame);
  bool draw_waves(const DmxFrame& frame);

  LumivaneEngine& engine_;
  RefreshViews views_;
  QTimer periodic_timer_;
  RunTicket ticket_;
  WaveStrips wave_history_;
  double last_dev_update_time_ = 0.0;
  RefreshCounts counts_;
  int unchanged_refreshes_ = 0;
  bool quiet_ = false;
  int colour_choice_ = -1;  // the colour order box's entry that colour_order_ was read from
  ColourOrder colour_order_ = ColourOrder::RGB;
  std::array<std::int64_t, WAVE_STRIPS> labelled_channels_{};  // each strip's label as last set; -1: not yet
};

}  // namespace lumivane
