#include "ui/monitor_panels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/lumivane_app.h"
#include "ui/system_log.h"
#include "ui/theme.h"

namespace lumivane {

MonitorPanels::MonitorPanels(LumivaneApp& app, SystemLog& system_log)
    : QObject(&app), app_(app), system_log_(system_log) {}

QWidget* MonitorPanels::titled_section(QWidget* parent, QVBoxLayout* layout, const QString& title,
                                       const QString& title_color, int title_points, bool bold_title) {
  auto* section = new QGroupBox(title, parent);
  const QFont font = ui_font(Face::Arial, title_points, bold_title);
  section->setStyleSheet(QString("QGroupBox { background: %1; border: 1px solid #555; margin-top: %4px; "
                                 "font-family: \"%5\"; font-size: %6pt; font-weight: %7; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: %2; "
                                 "background: %3; padding: 0 2px; }")
                             .arg(BG_PANEL, title_color, BG_MAIN)
                             .arg(title_points + 6)
                             .arg(font.families().join("\", \""))
                             .arg(title_points)
                             .arg(bold_title ? "bold" : "normal"));
  layout->addWidget(section);
  return section;
}

void MonitorPanels::create_scrollable_content(QWidget* parent) {
  auto* content = new QVBoxLayout(parent);
  content->setContentsMargins(12, 5, 12, 5);
  content->setSpacing(0);

  auto* log_section = titled_section(parent, content, "5. System Log", "#aaa", 8, false);
  auto* log_layout = new QVBoxLayout(log_section);
  log_layout->setContentsMargins(5, 5, 5, 5);
  system_log_.log_area()->setParent(log_section);
  log_layout->addWidget(system_log_.log_area());
  content->addSpacing(10);

  auto* link_section = titled_section(parent, content, "6. External Link (Binary via UDP)", "#aaa", 8, false);
  auto* row = new QHBoxLayout(link_section);
  row->setContentsMargins(5, 5, 5, 5);
  const auto caption = [&](const QString& text) {
    auto* label = new QLabel(text, link_section);
    label->setStyleSheet("color: #ccc; background: transparent;");
    row->addWidget(label);
    return label;
  };
  const auto entry = [&](const QString& text, int chars) {
    auto* field = new QLineEdit(text, link_section);
    field->setAlignment(Qt::AlignCenter);
    field->setStyleSheet("QLineEdit { background: #555; color: #fff; border: none; }"
                         "QLineEdit:disabled { background: #444; color: #999; }");
    field->setFixedWidth(char_width(*field, chars) + 8);
    row->addWidget(field);
    row->addSpacing(5);
    return field;
  };
  caption("Target IP:");
  entry_json_ip = entry("127.0.0.1", 12);
  caption("Port:");
  entry_json_port = entry("9000", 6);
  auto* note = caption("(Sends Binary Data for Blender V2.00)");
  note->setFont(ui_font(Face::Arial, 8));
  note->setStyleSheet("color: #666; background: transparent;");
  row->addStretch(1);
  content->addSpacing(10);
  content->addStretch(1);
}

void MonitorPanels::start_refresh_cycle() {}

void MonitorPanels::show_running(bool running) {
  entry_json_ip->setEnabled(!running);
  entry_json_port->setEnabled(!running);
}

}  // namespace lumivane
