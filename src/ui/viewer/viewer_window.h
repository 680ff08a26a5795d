// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/viewer_data.h"
#include "ui/panels/elided_label.h"
#include "wire/drop_reason.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace lumivane {

class ViewerSource;
class LevelGridCanvas;
class SourceTableModel;
class UniverseListModel;

// A window on one universe: its 512 levels, its sources, the list of every universe and
// the run's drop counters. It redraws about 20 times a second while the monitor runs and
// keeps its last view when it stops. Failures go to the System Log through `log`; no
// dialog is ever shown.
class ViewerWindow : public QWidget {
 public:
  static constexpr std::chrono::milliseconds REFRESH_INTERVAL{50};

  using LogSink = std::function<void(const std::string&)>;

  ViewerWindow(const ViewerSource& source, LogSink log, UniverseId universe,
                  QWidget* parent = nullptr);

  UniverseId universe() const { return universe_; }
  // Shows another universe at once.
  void select_universe(UniverseId universe);
  // The periodic refresh runs only while the monitor does.
  void show_running(bool running);
  bool refreshing() const { return timer_.isActive(); }
  // One refresh: list, levels, sources, drop counters and polls heard.
  void refresh();
  // Puts the shown levels on the clipboard as "channel<TAB>level" lines.
  void copy_levels();
  // Puts the chosen sources' rows on the clipboard, CIDs in full (Ctrl+C or the table's menu).
  void copy_sources();

  QLabel* lbl_universe = nullptr;
  ElidedLabel* lbl_control = nullptr;  // who is in control of the universe
  QLabel* lbl_reception = nullptr;  // why its multicast may not arrive
  QLabel* lbl_hold = nullptr;       // what releasing this program's hold would change here
  QComboBox* combo_format = nullptr;
  QPushButton* btn_copy = nullptr;
  LevelGridCanvas* cv_levels = nullptr;
  QCheckBox* check_active = nullptr;
  QTableView* table_universes = nullptr;
  QTableView* table_sources = nullptr;
  QLabel* lbl_nodes = nullptr;  // the nodes whose output ports are patched to the universe
  std::array<QLabel*, static_cast<std::size_t>(DropReason::Count)> lbl_drops{};
  QLabel* lbl_polls = nullptr;
  UniverseListModel* universes_model() const { return universes_; }
  SourceTableModel* sources_model() const { return sources_; }

 private:
  QWidget* build_top_bar();
  QWidget* build_universe_list();
  QWidget* build_sources();
  QWidget* build_nodes_and_drops();
  // The opening size: every column of both tables readable, within the screen. `lower`
  // holds the sources above `bottom`, which holds the list beside the counters.
  void open_at_readable_size(QSplitter& lower, QSplitter& bottom);
  // Widens a source column whose text has grown past it (the name's excepted, which is cut).
  void widen_source_columns();
  void show_heading(const std::optional<UniverseDetail>& detail);
  void show_patched_nodes(const std::optional<UniverseDetail>& detail);
  void select_row_of_universe();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void report(const std::string& what);

  const ViewerSource& source_;
  LogSink log_;
  UniverseId universe_;
  UniverseListModel* universes_ = nullptr;
  SourceTableModel* sources_ = nullptr;
  QTimer timer_;
  bool placing_row_ = false;  // the window moves the list's current row, not the operator
  std::vector<int> source_widths_;  // each source column's widest width so far
  std::string last_failure_;  // so that a failing refresh is logged once, not 20 times a second
};

}  // namespace lumivane
