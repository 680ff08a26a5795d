#pragma once

#include <QObject>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace lumivane {

class LumivaneApp;
class SystemLog;

// The content of the scroll area: the generator panel and the numbered sections, with
// the display refresh that keeps them live while the monitor runs.
class MonitorPanels : public QObject {
 public:
  MonitorPanels(LumivaneApp& app, SystemLog& system_log);

  // Builds every section into the scroll area's inner frame.
  void create_scrollable_content(QWidget* parent);
  // The run's first refresh; each periodic refresh arms the next.
  void start_refresh_cycle();
  // Link fields are editable only between runs.
  void show_running(bool running);

  QLineEdit* entry_json_ip = nullptr;
  QLineEdit* entry_json_port = nullptr;

 private:
  QWidget* titled_section(QWidget* parent, QVBoxLayout* layout, const QString& title, const QString& title_color,
                          int title_points, bool bold_title);

  LumivaneApp& app_;
  SystemLog& system_log_;
};

}  // namespace lumivane
