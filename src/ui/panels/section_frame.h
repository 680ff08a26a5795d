// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QFont;
class QGroupBox;
class QVBoxLayout;
class QLabel;
class QWidget;

namespace lumivane {

// How a titled frame looks: its background, and its title's colour, size and weight.
struct SectionLook {
  QString background;
  QString title_color;
  int title_points = 12;
  bool bold_title = true;
};

// The numbered monitor sections: BG_PANEL with an orange bold title.
SectionLook numbered_section_look();
// The System Log and External Link sections: BG_PANEL with a small grey title.
SectionLook quiet_section_look();

// Makes `box` a frame with a border and its title set into the top edge. The space
// between the border and the content is its layout's margins.
void style_section(QGroupBox& box, const QString& title, const SectionLook& look);
QGroupBox* titled_section(const QString& title, const SectionLook& look, QWidget* parent);
// The widget a section's content goes into, `inner` pixels inside the border. It carries
// the application's font, so that the content does not inherit the title's.
QWidget* section_body(QGroupBox& box, int inner);

// A tight top-to-bottom layout (no margins, no spacing) filling a section's body; the
// rows bring their own spacing.
QVBoxLayout* section_column(QWidget* body);

// A caption in the given colour on a transparent background, so that it takes the look of
// whatever section it sits in.
QLabel* caption(const QString& text, const QString& color, QWidget* parent);
QLabel* caption(const QString& text, const QString& color, const QFont& font, QWidget* parent);

// A check button with a coloured text and an indicator filled with BG_CONTROL when on.
QCheckBox* check_button(const QString& text, const QString& color, const QFont& font, QWidget* parent);

}  // namespace lumivane
