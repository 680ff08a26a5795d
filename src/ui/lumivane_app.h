// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/lumivane_engine.h"
#include "network/net_interfaces.h"
#include "ui/events/events_window.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace lumivane {

class SystemLog;
class MonitorPanels;
class RecordBar;
class RunStatusLine;
class FocusMark;

// Where the "My IP:" list comes from; tests give their own.
struct AddressSources {
  std::function<std::vector<InterfaceAddress>()> interfaces = up_interface_ipv4_addresses;
  std::function<std::optional<std::vector<std::string>>()> host_lookup = host_ipv4_addresses;
};

// The main window: header, control bar, the scrolling panels and the System Log, around
// the engine that does the monitoring. Everything here runs on the user-interface thread
// except log(), which any thread may call.
class LumivaneApp : public QWidget, private EngineHost {
 public:
  // The interfaces' addresses fill "My IP:" at once; the host name's look-up, which a
  // silent name server can hold up for many seconds, joins them when it answers.
  explicit LumivaneApp(EngineOptions options = {}, AddressSources addresses = {}, QWidget* parent = nullptr);
  ~LumivaneApp() override;

  void log(const std::string& message) override;

  void start_app();
  void stop_app();
  // Replays a capture into the monitor (a run that is up stops first); why not when the
  // file cannot be replayed, which the System Log says too.
  std::optional<std::string> replay_capture(const std::string& path);
  // Opens a capture as "Open Capture…" does, with the speed and loop the Replay section
  // shows: a file dropped on the window or named on the command line.
  std::optional<std::string> open_capture(const QString& path);
  void send_poll();
  void on_close();
  void open_hidden_game();
  // Fills "My IP:". The first entry is selected unless the operator chose another, or a
  // run is up: then the chosen address stays selected while it is listed.
  void show_my_ip(const std::vector<InterfaceAddress>& interfaces,
                  const std::optional<std::vector<std::string>>& lookup);
  // The address of the selected "My IP:" entry; START, the blackout and highlight take it.
  std::string chosen_address() const;

  LumivaneEngine& engine() { return *engine_; }
  QPushButton* btn_start = nullptr;
  QPushButton* btn_stop = nullptr;
  QComboBox* combo_ip = nullptr;
  QRadioButton* radio_artnet = nullptr;
  QRadioButton* radio_sacn = nullptr;
  QLabel* tooltip = nullptr;
  QScrollArea* canvas = nullptr;
  QWidget* scroll_frame = nullptr;
  QLabel* logo_label = nullptr;
  QPushButton* btn_game = nullptr;
  RecordBar* record_bar = nullptr;
  RunStatusLine* status_line = nullptr;
  QPushButton* btn_manual = nullptr;
  QPushButton* btn_about = nullptr;
  FocusMark* focus_mark = nullptr;

  // The Events window's way in, for the window that lists them: KEY_EVENTS (Ctrl+E) calls
  // `open` from anywhere in the window, and `button`, when given, opens it too and names
  // the key in its tooltip. Until then the key does nothing.
  void set_events_opener(std::function<void()> open, QPushButton* button = nullptr);
  // Opens the Events window (or raises it): the live events, or a replay's capture's.
  EventsWindow* open_events_window();
  EventsWindow* events_window() const { return events_window_; }
  // Where "Open clip" replays a clip: this program again, in a window of its own.
  std::function<void(const std::string& path)> open_clip_elsewhere;
  QPushButton* btn_events = nullptr;
  SystemLog* system_log() const { return system_log_; }
  MonitorPanels* panels() const { return panels_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Once laid out, Tab is chained through the controls in reading order.
  void showEvent(QShowEvent* event) override;
  // A capture file dropped on the window opens as "Open Capture…" would open it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // EngineHost
  void post(std::function<void()> task) override;
  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void show_running(bool running) override;
  void start_refresh_cycle() override;
  void frames_changed() override;
  LinkTarget link_target() override;
  std::vector<UniverseId> viewer_universes() override;

  void set_identity_and_icon();
  void create_fixed_header(QVBoxLayout* parent);
  QWidget* create_logo();
  QWidget* create_protocol_box();
  QWidget* create_control_bar();
  void setup_scroll_area(QVBoxLayout* parent);
  void paint_run_buttons(bool running);
  // The one place START and STOP take their colours.
  void colour_run_buttons(const QString& start, const QString& stop);
  void look_up_host_addresses(std::function<std::optional<std::vector<std::string>>()> lookup);
  void keep_focus_out_of_panels(QWidget* leaving);
  QWidget* create_help_buttons();
  void bind_main_keys();
  void show_capture_events(const std::string& path);

  std::function<void()> open_events_;
  QPointer<EventsWindow> events_window_;
  bool tab_chained_ = false;

  SystemLog* system_log_ = nullptr;
  MonitorPanels* panels_ = nullptr;
  QButtonGroup* protocol_group_ = nullptr;
  std::vector<InterfaceAddress> interface_addresses_;
  bool address_chosen_ = false;  // the operator picked a "My IP:" entry
  std::unique_ptr<LumivaneEngine> engine_;
};

}  // namespace lumivane
