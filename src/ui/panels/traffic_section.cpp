// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/traffic_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "monitor/monitor_settings.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/section_frame.h"
#include "ui/panels/spin_field.h"
#include "ui/theme.h"
#include "ui/plain_text.h"

namespace lumivane {

TrafficSection::TrafficSection(MonitorSettings& settings, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "1. Universe Traffic", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* net_row = new QHBoxLayout;
  net_row->setContentsMargins(0, 5, 0, 5);
  net_row->setSpacing(0);
  net_row->addSpacing(5);
  net_row->addWidget(caption("Net (1-128):", TEXT_CAPTION, body));
  net_row->addSpacing(5);
  spin_net = new SpinField(1, 128, settings.monitor_net, 5, ui_font(Face::Arial, 10), body);
  spin_net->setAccessibleName("Net");
  set_plain_tooltip(*spin_net, "The Net shown below, counted from 1 (Art-Net's Net 0 is Net 1 here)");
  net_row->addWidget(spin_net);
  net_row->addSpacing(5);
  net_row->addStretch(1);
  column->addLayout(net_row);

  const auto grid = [&](const QString& title, int space_below) {
    auto* label = caption(title, TEXT_MUTED, ui_font(Face::Arial, 8), body);
    label->setContentsMargins(5, 0, 5, 0);
    column->addWidget(label);
    auto* canvas = new GridCanvas(body);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 0, 5, space_below);
    row->addWidget(canvas);
    column->addLayout(row);
    return canvas;
  };
  cv_sub = grid("Sub-Net (0-15)", 8);
  cv_sub->set_item_name("Sub-Net");
  cv_sub->setAccessibleName("Sub-Net squares");
  set_plain_tooltip(*cv_sub, "Click or Space: select the Sub-Net; arrow keys move between the squares");
  cv_uni = grid("Universe (0-15)", 5);
  cv_uni->set_item_name("Universe");
  cv_uni->setAccessibleName("Universe squares");
  cv_uni->setAccessibleDescription("Click or Space: select the universe; double click or Enter: open its viewer; "
                                   "right click or the menu key: blackout");
}

}  // namespace lumivane
