// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/pixel_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "monitor/monitor_settings.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/section_frame.h"
#include "ui/theme.h"

namespace lumivane {

PixelSection::PixelSection(MonitorSettings& settings, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "2. Pixel Grid (First 170 Pixels)", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 5);
  row->setSpacing(0);
  lbl_target = caption(INITIAL_TARGET, TEXT_BRIGHT, ui_font(Face::Arial, 10, true), body);
  row->addWidget(lbl_target);
  row->addStretch(1);
  check_highlight = check_button("Highlight Mood", COLOR_HIGHLIGHT, ui_font(Face::Arial, 10, true), body);
  check_highlight->setChecked(settings.highlight_mode.load());
  connect(check_highlight, &QCheckBox::toggled, this,
          [&settings](bool on) { settings.highlight_mode.store(on); });
  row->addSpacing(10);
  row->addWidget(check_highlight);
  row->addSpacing(10 + 5);
  row->addWidget(caption("Order:", TEXT_CAPTION, ui_font(Face::Arial, 9), body));
  row->addSpacing(5);
  combo_color = new QComboBox(body);
  combo_color->addItems({"RGB", "GRB", "BRG", "RGBW"});
  combo_color->setEditable(false);
  combo_color->setFont(ui_font(Face::Arial, 9));
  combo_color->setFocusPolicy(Qt::NoFocus);
  combo_color->setFixedWidth(char_width(*combo_color, 6) + 24);
  row->addWidget(combo_color);
  row->addSpacing(5);
  column->addLayout(row);

  cv_pix = new PixelCanvas(body);
  column->addWidget(cv_pix, 1);
}

}  // namespace lumivane
