// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/wave_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "monitor/monitor_settings.h"
#include "ui/panels/section_frame.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/wave_canvas.h"
#include "ui/theme.h"
#include "ui/plain_text.h"

namespace lumivane {

WaveSection::WaveSection(MonitorSettings& settings, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "3. Dimmer Pulse (10 Channels Stacked)", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 5);
  head->setSpacing(0);
  head->addWidget(caption("Start Channel:", TEXT_CAPTION, ui_font(Face::Arial, 9), body));
  head->addSpacing(5);
  spin_start = new SpinField(1, 503, settings.pulse_start_ch, 5, body->font(), body);
  spin_start->setAccessibleName("Start channel");
  set_plain_tooltip(*spin_start, "The first of the ten channels the scopes draw");
  head->addWidget(spin_start);
  head->addSpacing(5);
  head->addWidget(caption("(Click Pixel above to set)", TEXT_NOTE, ui_font(Face::Arial, 8), body));
  head->addStretch(1);
  check_high_speed =
      check_button("\u26A1 High Speed (50fps)", COLOR_HIGH_SPEED, ui_font(Face::Arial, 8, true), body);
  check_high_speed->setChecked(settings.high_speed_mode.load());
  set_plain_tooltip(*check_high_speed, "Refresh the window 50 times a second instead of 20");
  connect(check_high_speed, &QCheckBox::toggled, this,
          [&settings](bool on) { settings.high_speed_mode.store(on); });
  head->addWidget(check_high_speed);
  head->addSpacing(5);
  column->addLayout(head);

  const QFont label_font = ui_font(Face::Arial, 9, true);
  for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 1, 0, 1);
    strip->setSpacing(0);
    auto* label = new QLabel(QString::number(i + 1), body);
    label->setFont(label_font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QString("QLabel { background: %1; color: %2; }").arg(BG_DARK, TEXT_MUTED));
    label->setFixedSize(char_width(*label, 4) + 4, WAVE_HEIGHT);
    strip->addWidget(label);
    auto* canvas = new WaveCanvas(body);
    strip->addWidget(canvas, 1);
    column->addLayout(strip);
    wave_labels[i] = label;
    wave_canvases[i] = canvas;
  }
}

}  // namespace lumivane
