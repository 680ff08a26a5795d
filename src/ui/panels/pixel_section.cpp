// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/pixel_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/universe_address.h"
#include "display/grid_geometry.h"
#include "monitor/monitor_settings.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/section_frame.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

PixelSection::PixelSection(MonitorSettings& settings, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "2. Pixel Grid (First 170 Pixels)", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 5);
  row->setSpacing(0);
  // The label takes what the row leaves, which holds the longest legal target whole
  // ("Target: Art-Net [Net:128 Sub:15 Uni:15]"); a Net typed beyond the range is elided.
  lbl_target = new ElidedLabel(body);
  lbl_target->setStyleSheet(QString("color: %1; background: transparent;").arg(TEXT_BRIGHT));
  lbl_target->setFont(ui_font(Face::Arial, 10, true));
  show_target(target_text(settings.protocol_mode.load(), settings.monitor_net.load().value_or(1),
                          settings.monitor_sub.load(), settings.target_uni.load()));
  row->addWidget(lbl_target, 1);
  check_highlight = check_button("Highlight Mood", COLOR_HIGHLIGHT, ui_font(Face::Arial, 10, true), body);
  check_highlight->setChecked(settings.highlight_mode.load());
  set_plain_tooltip(*check_highlight, "While on, a click or Space on a pixel flashes its channels on the network for 3 s");
  connect(check_highlight, &QCheckBox::toggled, this,
          [&settings](bool on) { settings.highlight_mode.store(on); });
  row->addSpacing(6);
  row->addWidget(check_highlight);
  row->addSpacing(8);
  row->addWidget(caption("Order:", TEXT_CAPTION, ui_font(Face::Arial, 9), body));
  row->addSpacing(5);
  combo_color = new QComboBox(body);
  combo_color->addItems({"RGB", "GRB", "BRG", "RGBW"});
  combo_color->setEditable(false);
  combo_color->setFont(ui_font(Face::Arial, 9));
  combo_color->setAccessibleName("Colour order");
  set_plain_tooltip(*combo_color, "How the pixels' channels are read: three or four channels a pixel");
  combo_color->setFixedWidth(char_width(*combo_color, 6) + 24);
  row->addWidget(combo_color);
  row->addSpacing(5);
  column->addLayout(row);

  cv_pix = new PixelCanvas(body);
  cv_pix->setAccessibleName("Pixel squares");
  set_plain_tooltip(*cv_pix, "Arrow keys move between the pixels; Space sets the Start Channel, or flashes the pixel in "
                     "Highlight mode");
  column->addWidget(cv_pix, 1);

  // The label's row has no width to spare (a long target text already fills it), so the
  // button sits in the empty end of the ninth pixel row, which answers for no pixel.
  btn_view = new QPushButton("View universe", cv_pix);
  btn_view->setFont(ui_font(Face::Arial, 8));
  btn_view->setCursor(Qt::PointingHandCursor);
  set_plain_tooltip(*btn_view, "Every channel and source of the target universe, in a window of its own");
  btn_view->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, btn_view->font()));
  const Rect last_pixel = pixel_square(PIXEL_COUNT - 1);
  const Rect row_end = pixel_square(PIXEL_COLUMNS - 1);
  btn_view->setFixedHeight(last_pixel.height);
  btn_view->adjustSize();
  btn_view->move(row_end.right() - btn_view->width(), last_pixel.y);
}

QString PixelSection::target_text(Protocol protocol, std::int64_t net, std::int64_t sub, std::int64_t uni) {
  if (protocol == Protocol::ArtNet) {
    return QString("Target: Art-Net [Net:%1 Sub:%2 Uni:%3]").arg(net).arg(sub).arg(uni);
  }
  return QString("Target: sACN [Universe %1]").arg(universe_number(net, sub, uni));
}

void PixelSection::show_target(const QString& text) { lbl_target->set_whole_text(text); }

}  // namespace lumivane
