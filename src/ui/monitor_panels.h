// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPoint>
#include <memory>
#include <optional>

#include "core/dmx_types.h"
#include "display/grid_geometry.h"
#include "monitor/monitor_settings.h"

class QLineEdit;
class QMenu;
class QWidget;

namespace lumivane {

class DeviceSection;
class DisplayRefresh;
class GeneratorPanel;
class ViewerWindows;
class MonitorViewerSource;
class LinkSection;
class LumivaneApp;
class PixelSection;
class SnapshotSection;
class ReplaySection;
class SystemLog;
class TrafficSection;
class WaveSection;

// The content of the scroll area: the generator panel and the seven numbered sections,
// the pointer handling on the grids and the pixel squares, and the display refresh that
// keeps them live while the monitor runs.
class MonitorPanels : public QObject {
 public:
  MonitorPanels(LumivaneApp& app, SystemLog& system_log);
  ~MonitorPanels() override;

  // Builds every section into the scroll area's inner frame, once.
  void create_scrollable_content(QWidget* parent);
  // The run's first refresh; each periodic refresh arms the next.
  void start_refresh_cycle();
  // Link fields are editable only between runs.
  void show_running(bool running);

  // The protocol box's choice: the target label follows it, and so does the selection
  // where sACN has no universe (MonitorSettings::choose_protocol), its outline at once.
  void choose_protocol(Protocol protocol);
  void on_sub_click(int idx);
  void on_uni_click(int idx);
  // Rewrites the target label from the settings; false, leaving the text as it was,
  // while the Net box cannot be read.
  bool update_target_label();
  void trigger_manual_update();

  void on_pix_hover(Point canvas, QPoint screen);
  void on_pix_leave();
  void on_pix_click(Point canvas);

  // Right click on Universe square idx: remembers it and offers the blackout there.
  void on_uni_right_click(QPoint screen, int idx);
  void do_uni_blackout();

  // Opens the universe viewer on the universe of Universe square idx of the selected
  // Sub-Net, or on the target universe; nothing while the Net box cannot be read.
  void open_viewer(std::optional<int> uni_idx = std::nullopt);

  GeneratorPanel* generator = nullptr;
  TrafficSection* traffic = nullptr;
  PixelSection* pixels = nullptr;
  WaveSection* waves = nullptr;
  DeviceSection* devices = nullptr;
  LinkSection* link = nullptr;
  SnapshotSection* snapshot = nullptr;
  ReplaySection* replay = nullptr;
  DisplayRefresh* refresh = nullptr;
  ViewerWindows* viewers = nullptr;

  QMenu* uni_menu = nullptr;
  int clicked_uni_idx = 0;
  QLineEdit* entry_json_ip = nullptr;
  QLineEdit* entry_json_port = nullptr;

 private:
  int pixel_stride() const;

  // The selected Net's universe for Sub-Net `sub` and Universe `uni`.
  std::optional<UniverseId> universe_of(int sub, int uni) const;

  LumivaneApp& app_;
  SystemLog& system_log_;
  std::unique_ptr<MonitorViewerSource> viewer_source_;
};

}  // namespace lumivane
