// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <memory>

#include "engine/engine_host.h"
#include "engine/lumivane_engine.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace lumivane {

class SystemLog;
class MonitorPanels;

// The main window: header, control bar, the scrolling panels and the System Log, around
// the engine that does the monitoring. Everything here runs on the user-interface thread
// except log(), which any thread may call.
class LumivaneApp : public QWidget, private EngineHost {
 public:
  explicit LumivaneApp(EngineOptions options = {}, QWidget* parent = nullptr);
  ~LumivaneApp() override;

  void log(const std::string& message) override;

  void start_app();
  void stop_app();
  void send_poll();
  void on_close();
  void open_hidden_game();
  void show_my_ip(const std::optional<std::vector<std::string>>& lookup);
  // The selected "My IP:" entry up to its first blank; the blackout and highlight take it.
  std::string chosen_address() const;

  LumivaneEngine& engine() { return *engine_; }
  QPushButton* btn_start = nullptr;
  QPushButton* btn_stop = nullptr;
  QComboBox* combo_ip = nullptr;
  QLabel* tooltip = nullptr;
  QScrollArea* canvas = nullptr;
  QWidget* scroll_frame = nullptr;
  QLabel* logo_label = nullptr;
  QPushButton* btn_game = nullptr;
  SystemLog* system_log() const { return system_log_; }
  MonitorPanels* panels() const { return panels_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // EngineHost
  void post(std::function<void()> task) override;
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void show_running(bool running) override;
  void start_refresh_cycle() override;
  LinkTarget link_target() override;

  void set_identity_and_icon();
  void create_fixed_header(QVBoxLayout* parent);
  QWidget* create_logo();
  QWidget* create_protocol_box();
  QWidget* create_control_bar();
  void setup_scroll_area(QVBoxLayout* parent);
  void paint_run_buttons(bool running);
  // The one place START and STOP take their colours.
  void colour_run_buttons(const QString& start, const QString& stop);

  SystemLog* system_log_ = nullptr;
  MonitorPanels* panels_ = nullptr;
  QButtonGroup* protocol_group_ = nullptr;
  std::unique_ptr<LumivaneEngine> engine_;
};

}  // namespace lumivane
