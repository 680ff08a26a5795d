// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/link_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/panels/section_frame.h"
#include "ui/theme.h"
#include "ui/plain_text.h"

namespace lumivane {

LinkSection::LinkSection(QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "6. External Link (Binary via UDP)", quiet_section_look());
  QWidget* body = section_body(*this, 0);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(0);
  const auto entry = [&](const QString& text, int chars) {
    auto* field = new QLineEdit(text, body);
    field->setAlignment(Qt::AlignCenter);
    field->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: none; }"
                                 "QLineEdit:disabled { background: %3; color: %4; }")
                             .arg(BG_FIELD, TEXT_BRIGHT, BG_CONTROL, TEXT_DISABLED));
    field->setFixedWidth(char_width(*field, chars) + 8);
    row->addSpacing(5);
    row->addWidget(field);
    row->addSpacing(5);
    return field;
  };
  row->addWidget(caption("Target IP:", TEXT_CAPTION, body));
  entry_json_ip = entry("127.0.0.1", 12);
  entry_json_ip->setAccessibleName("Link target address");
  set_plain_tooltip(*entry_json_ip, "Where every universe is forwarded to a visualiser over UDP (read at START)");
  row->addWidget(caption("Port:", TEXT_CAPTION, body));
  entry_json_port = entry("9000", 6);
  entry_json_port->setAccessibleName("Link target port");
  set_plain_tooltip(*entry_json_port, "The visualiser's UDP port (read at START)");
  row->addSpacing(10);
  row->addWidget(caption("(Sends Binary Data for Blender V2.00)", TEXT_HINT, ui_font(Face::Arial, 8), body));
  row->addStretch(1);
}

void LinkSection::show_running(bool running) {
  entry_json_ip->setEnabled(!running);
  entry_json_port->setEnabled(!running);
}

}  // namespace lumivane
