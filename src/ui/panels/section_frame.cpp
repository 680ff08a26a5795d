// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/section_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

SectionLook numbered_section_look() { return {BG_PANEL, COLOR_SELECTED, 12, true}; }

SectionLook quiet_section_look() { return {BG_PANEL, TEXT_MUTED, 8, false}; }

void style_section(QGroupBox& box, const QString& title, const SectionLook& look) {
  box.setTitle(title);
  box.setFont(ui_font(Face::Arial, look.title_points, look.bold_title));
  // The title sits in the top margin and cuts the border. The margin is on the frame's
  // own background like the rest of it, so the palette, not the style sheet, paints it.
  const int title_height = box.fontMetrics().height();
  box.setStyleSheet(QString("QGroupBox { border: 2px groove %5; margin-top: %3px; padding-top: %4px; }"
                            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; "
                            "left: 8px; color: %2; background: %1; padding: 0 2px; }")
                        .arg(look.background, look.title_color)
                        .arg(title_height / 2)
                        .arg(title_height / 2)
                        .arg(LINE_SECTION));
  box.ensurePolished();
  box.setAutoFillBackground(true);
  QPalette colours = box.palette();
  colours.setColor(QPalette::Window, QColor(look.background));
  box.setPalette(colours);
}

QGroupBox* titled_section(const QString& title, const SectionLook& look, QWidget* parent) {
  auto* section = new QGroupBox(parent);
  style_section(*section, title, look);
  return section;
}

QWidget* section_body(QGroupBox& box, int inner) {
  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(inner, inner, inner, inner);
  layout->setSpacing(0);
  auto* body = new QWidget(&box);
  body->setFont(QApplication::font());
  layout->addWidget(body);
  return body;
}

QLabel* caption(const QString& text, const QString& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  set_plain_text(*label, text);
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
  return label;
}

QLabel* caption(const QString& text, const QString& color, const QFont& font, QWidget* parent) {
  auto* label = caption(text, color, parent);
  label->setFont(font);
  return label;
}

QCheckBox* check_button(const QString& text, const QString& color, const QFont& font, QWidget* parent) {
  auto* check = new QCheckBox(text, parent);
  check->setFont(font);
  // Palette rather than a style sheet, so that the style still draws the tick: the
  // indicator's field is BG_CONTROL and the tick is TEXT_BRIGHT on it.
  QPalette colours = check->palette();
  colours.setColor(QPalette::WindowText, QColor(color));
  colours.setColor(QPalette::Base, QColor(BG_CONTROL));
  colours.setColor(QPalette::Text, QColor(TEXT_BRIGHT));
  check->setPalette(colours);
  return check;
}

QVBoxLayout* section_column(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

}  // namespace lumivane
