// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include "display/wave_strips.h"
#include "monitor/run_control.h"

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
class DisplayRefresh : public QObject {
 public:
  static constexpr std::chrono::milliseconds HIGH_SPEED_DELAY{20};
  static constexpr std::chrono::milliseconds NORMAL_DELAY{50};
  static constexpr double TABLE_REDRAW_SPACING = 1.0;

  DisplayRefresh(LumivaneEngine& engine, RefreshViews views, QObject* parent);

  // START: cancels anything an earlier run left pending and runs the new run's first refresh.
  void start_refresh_cycle();
  // One periodic refresh: draws, then arms the next while the run goes on.
  void update_ui_frame();
  // One refresh at the next turn of the event loop, arming nothing.
  void trigger_manual_update();
  // The table redraw throttle, the first step of every refresh.
  void check_and_update_dev_list();

  bool periodic_pending() const { return periodic_timer_.isActive(); }
  std::chrono::milliseconds pending_delay() const { return periodic_timer_.intervalAsDuration(); }
  const RefreshCounts& counts() const { return counts_; }
  const WaveStrips& wave_history() const { return wave_history_; }

 private:
  // Steps 1-7 of a refresh; false when the monitor is not running.
  bool draw();
  void draw_squares(const ActivitySnapshot& snapshot);
  void draw_pixels(const DmxFrame& frame);
  void draw_waves(const DmxFrame& frame);

  LumivaneEngine& engine_;
  RefreshViews views_;
  QTimer periodic_timer_;
  RunTicket ticket_;
  WaveStrips wave_history_;
  double last_dev_update_time_ = 0.0;
  RefreshCounts counts_;
};

}  // namespace lumivane
