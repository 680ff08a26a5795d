// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "events/event_text.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace lumivane {

class CaptureEventsJob;
class EventTableModel;
class EventTimeline;
class LumivaneEngine;

// The Events window: what went wrong, when and who did it. Live, the monitor's events as
// they are found, newest at the bottom; for a capture that replays, every event of the
// file, found ahead of the replay. A timeline above the table has a lane per universe with
// events. The table filters by kind, universe and source; the selected event's detail
// shows below it, "Open clip" replays the clip saved around it, and in a replay selecting
// it moves the replay to a moment before it. Export writes the rows shown as CSV or JSON
// lines. Below, the ring of recent datagrams a live run keeps for its clips, and its size.
class EventsWindow : public QWidget {
 public:
  // How far before an event a replay is moved to when it is selected.
  static constexpr double SEEK_BEFORE_SECONDS = 2.0;
  enum class ExportForm { Csv, JsonLines };

  struct Hooks {
    std::function<void(const std::string& path)> open_clip;  // a capture, in a window of its own
    std::function<void(std::int64_t capture_ns)> seek;       // the replay, to a capture time
  };

  EventsWindow(LumivaneEngine& engine, Hooks hooks, QWidget* parent = nullptr);
  ~EventsWindow() override;

  // The live run's events from now on (and those already found).
  void follow_live();
  // Every event of the capture at `path`, found on a thread of its own; the replay of it
  // is what selecting an event moves.
  void show_capture(const std::string& path, std::vector<std::uint16_t> ports);
  bool showing_capture() const { return capture_path_.has_value(); }
  // Reads the live events found since the last look (the window does it four times a second).
  void take_new_events();
  // Writes the rows shown to `path` whole, or says why not.
  std::optional<std::string> export_to(const QString& path, ExportForm form) const;
  EventTableModel* model() const { return model_; }
  // The selected event, if any.
  std::optional<ShownEvent> selected_event() const;

  EventTimeline* timeline = nullptr;
  QComboBox* combo_kind = nullptr;
  QLineEdit* edit_universe = nullptr;
  QLineEdit* edit_source = nullptr;
  QTableView* table = nullptr;
  QLabel* lbl_detail = nullptr;
  QLabel* lbl_status = nullptr;
  QPushButton* btn_open_clip = nullptr;
  QPushButton* btn_export_csv = nullptr;
  QPushButton* btn_export_json = nullptr;
  QSpinBox* spin_ring_mb = nullptr;
  QLabel* lbl_ring = nullptr;

 private:
  QWidget* build_filters();
  QWidget* build_actions();
  QWidget* build_ring();
  void apply_filter();
  void selection_changed();
  void show_ring();
  void ask_and_export(ExportForm form);
  std::optional<std::string> clip_of_selected() const;

  LumivaneEngine& engine_;
  Hooks hooks_;
  EventTableModel* model_ = nullptr;
  QTimer timer_;
  std::uint64_t next_live_ = 0;
  std::optional<std::string> capture_path_;
  std::unique_ptr<CaptureEventsJob> job_;
};

}  // namespace lumivane
