// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/generator_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "core/rgb.h"
#include "engine/lumivane_engine.h"
#include "ui/file_dialogs.h"
#include "ui/panels/section_frame.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/value_slider.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

constexpr int CAPTION_CHARS = 6;

QLabel* row_caption(const QString& text, QWidget* parent) {
  auto* label = caption(text, TEXT_CAPTION, ui_font(Face::Arial, 9), parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(char_width(*label, CAPTION_CHARS));
  return label;
}

QPushButton* flat_button(const QString& text, const QFont& font, int chars, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedWidth(char_width(*button, chars) + 12);
  return button;
}

}  // namespace

std::optional<Rgb> ask_colour(QWidget* parent) {
  QColorDialog dialog(parent);
  dialog.setWindowTitle("Select Color");
  // Qt's own dialog, which takes the window's dark palette; the platform's would stay light.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setPalette(dark_palette());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor chosen = dialog.currentColor();
  if (!chosen.isValid()) return std::nullopt;
  return Rgb{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
             static_cast<std::uint8_t>(chosen.blue())};
}

Swatch::Swatch(QWidget* parent) : QLabel(parent) {
  // Four characters of Arial 9: the default face here is wider than the one the panel was
  // laid out for, and ten swatches of it would push the panel past the window's width.
  setFont(ui_font(Face::Arial, 9));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);  // Space chooses, Delete clears
  setFixedSize(char_width(*this, 4) + 4, fontMetrics().height() + 4);
  set_background(BG_SWATCH_EMPTY);
}

void Swatch::set_background(const QString& color) {
  background_ = color;
  setStyleSheet(QString("QLabel { background: %1; border: 2px ridge %2; }").arg(color, LINE_GRID));
}

void Swatch::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (on_left_click) on_left_click();
      return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      if (on_right_click) on_right_click();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void Swatch::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && on_left_click) on_left_click();
  if (event->button() == Qt::RightButton && on_right_click) on_right_click();
}

GeneratorPanel::GeneratorPanel(LumivaneEngine& engine, QWidget* parent) : QGroupBox(parent), engine_(engine) {
  OutputSettings& settings = engine_.output_settings();
  style_section(*this, "RU Dovuro (Sender / Broadcast)", {BG_MAIN, COLOR_AI_ON, 12, true});
  QWidget* body = section_body(*this, 5);
  auto* rows = section_column(body);

  const auto slider_row = [&](const QString& text, int minimum, int maximum, std::atomic<double>& setting,
                              const QString& name, const QString& tip) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->addWidget(row_caption(text, body), 0, Qt::AlignBottom);
    auto* slider = new ValueSlider(minimum, maximum, static_cast<int>(setting.load()), body);
    slider->slider()->setAccessibleName(name);
    set_plain_tooltip(*slider->slider(), tip);
    slider->on_change = [&setting](int value) { setting.store(value); };
    row->addSpacing(5);
    row->addWidget(slider, 1);
    row->addSpacing(5);
    rows->addLayout(row);
    return slider;
  };
  slider_speed = slider_row("Speed:", 0, 30, settings.ai_speed, "Generator speed",
                            "How fast the bands move, 0 (still) to 30; arrow keys step it");
  slider_width = slider_row("Width:", 1, 50, settings.ai_width, "Band width",
                            "How many pixels each colour band covers, 1 to 50; arrow keys step it");

  auto* palette_row = new QHBoxLayout;
  palette_row->setContentsMargins(0, 5, 0, 5);
  palette_row->setSpacing(0);
  palette_row->addWidget(row_caption("Palette:", body));
  for (std::size_t i = 0; i < palette_labels.size(); ++i) {
    auto* swatch = new Swatch(body);
    const int idx = static_cast<int>(i);
    swatch->setAccessibleName(QString("Palette colour %1 of %2").arg(idx + 1).arg(PALETTE_SLOTS));
    set_plain_tooltip(*swatch, "Click or Space: choose this colour; right click or Delete: clear it");
    swatch->on_left_click = [this, idx] { pick_color(idx); };
    swatch->on_right_click = [this, idx] { clear_color(idx); };
    palette_row->addSpacing(2);
    palette_row->addWidget(swatch);
    palette_row->addSpacing(2);
    palette_labels[i] = swatch;
  }
  palette_row->addSpacing(5);
  palette_row->addWidget(caption("(L:Set/R:Clr)", TEXT_HINT, ui_font(Face::Arial, 7), body));
  palette_row->addSpacing(5);
  palette_row->addStretch(1);
  rows->addLayout(palette_row);

  auto* control_row = new QHBoxLayout;
  control_row->setContentsMargins(0, 5, 0, 0);
  control_row->setSpacing(0);
  btn_fade = flat_button("Fade: OFF", ui_font(Face::Arial, 10), 10, body);
  set_plain_tooltip(*btn_fade, "Fade between the bands' colours instead of hard edges");
  connect(btn_fade, &QPushButton::clicked, this, [this] { toggle_fade(); });
  control_row->addSpacing(55);
  control_row->addWidget(btn_fade);
  control_row->addSpacing(5 + 2);
  control_row->addWidget(caption("Amount:", TEXT_CAPTION, ui_font(Face::Arial, 9), body));
  control_row->addSpacing(2 + 5);
  spin_amt = new SpinField(1, 16, settings.ai_amount, 3, body->font(), body);
  spin_amt->setAccessibleName("Amount of universes");
  set_plain_tooltip(*spin_amt, "How many universes the generator sends, from the target universe on");
  control_row->addWidget(spin_amt);
  control_row->addSpacing(5);
  control_row->addStretch(1);
  btn_ai = flat_button("START", ui_font(Face::Arial, 10, true), 12, body);
  btn_ai->setAccessibleName("Generator on or off");
  set_plain_tooltip(*btn_ai, "Start or stop the pattern generator: moving colour bands from the palette on the target "
                     "universe and the Amount after it, in the run's protocol");
  connect(btn_ai, &QPushButton::clicked, this, [this] { toggle_ai(); });
  control_row->addWidget(btn_ai);
  control_row->addSpacing(5);
  rows->addLayout(control_row);

  // sACN output: read when sACN is the protocol, at each pass (priority, sync) or at START
  // and at each command (TTL, destination).
  auto* sacn_row = new QHBoxLayout;
  sacn_row->setContentsMargins(0, 5, 0, 0);
  sacn_row->setSpacing(0);
  const QFont small = ui_font(Face::Arial, 8);
  const auto small_caption = [&](const QString& text) {
    sacn_row->addWidget(caption(text, TEXT_CAPTION, small, body));
    sacn_row->addSpacing(3);
  };
  sacn_row->addWidget(row_caption("sACN:", body));
  sacn_row->addSpacing(5);
  small_caption("Prio");
  // Two characters beyond the digits, as every box has: the frame and margins take them.
  spin_priority = new SpinField(1, 200, settings.sacn_priority, 5, small, body);
  spin_priority->setAccessibleName("sACN priority");
  set_plain_tooltip(*spin_priority, "E1.31 priority, 1 to 200 (receivers take the highest)");
  sacn_row->addWidget(spin_priority);
  sacn_row->addSpacing(6);
  small_caption("TTL");
  spin_ttl = new SpinField(1, 255, settings.sacn_ttl, 5, small, body);
  spin_ttl->setAccessibleName("sACN multicast TTL");
  set_plain_tooltip(*spin_ttl, "Routers multicast may cross; 1 keeps it on this network (read at START)");
  sacn_row->addWidget(spin_ttl);
  sacn_row->addSpacing(6);
  small_caption("To");
  edit_destination = new QLineEdit(body);
  edit_destination->setObjectName("edit_sacn_destination");
  edit_destination->setFont(small);
  edit_destination->setPlaceholderText("multicast");
  edit_destination->setAccessibleName("sACN destination");
  set_plain_tooltip(*edit_destination,
                    "Empty: each universe's multicast group. Else one address or host name "
                    "that receives every universe (read at START)");
  edit_destination->setFixedWidth(char_width(*edit_destination, 11));
  connect(edit_destination, &QLineEdit::textChanged, this,
          [this](const QString& text) { engine_.output_settings().set_sacn_destination(text.trimmed().toStdString()); });
  sacn_row->addWidget(edit_destination);
  sacn_row->addSpacing(6);
  chk_sync = new QCheckBox("Sync", body);
  chk_sync->setFont(small);
  chk_sync->setStyleSheet(QString("QCheckBox { color: %1; }").arg(TEXT_CAPTION));
  set_plain_tooltip(*chk_sync, "A synchronisation packet after each pass, on this sync address");
  chk_sync->setChecked(settings.sacn_sync.load());
  connect(chk_sync, &QCheckBox::toggled, this, [this](bool on) { engine_.output_settings().sacn_sync.store(on); });
  sacn_row->addWidget(chk_sync);
  sacn_row->addSpacing(3);
  spin_sync = new SpinField(1, 63999, settings.sacn_sync_address, 7, small, body);
  spin_sync->setAccessibleName("sACN sync address");
  set_plain_tooltip(*spin_sync, "The universe the synchronisation packets go to, 1 to 63999");
  sacn_row->addWidget(spin_sync);
  sacn_row->addStretch(1);
  rows->addLayout(sacn_row);

  // Each button keeps one height in both its states: "ACTIVE \u258D\u258D" is partly drawn from a
  // stand-in face whose line is taller than Arial's, and every panel moved with it.
  const auto keep_one_height = [](QPushButton* button, const auto& paint, bool shown) {
    int height = 0;
    for (const bool on : {false, true}) {
      paint(on);
      height = std::max(height, button->sizeHint().height());
    }
    paint(shown);
    button->setFixedHeight(height);
  };
  keep_one_height(btn_fade, [this](bool on) { paint_fade(on); }, settings.ai_fade.load());
  keep_one_height(btn_ai, [this](bool on) { paint_ai(on); }, settings.ai_mode.load());
}

void GeneratorPanel::pick_color(int idx) {
  const auto colour = choose_colour_(this);
  if (!colour) return;  // cancelled: slot and swatch stay as they were
  engine_.output_settings().set_palette_slot(static_cast<std::size_t>(idx), *colour);
  palette_labels.at(static_cast<std::size_t>(idx))
      ->set_background(QString::fromStdString(hex_colour(*colour)));
}

void GeneratorPanel::clear_color(int idx) {
  engine_.output_settings().set_palette_slot(static_cast<std::size_t>(idx), std::nullopt);
  palette_labels.at(static_cast<std::size_t>(idx))->set_background(BG_SWATCH_EMPTY);
}

void GeneratorPanel::toggle_fade() { paint_fade(engine_.toggle_fade()); }

void GeneratorPanel::toggle_ai() { paint_ai(engine_.toggle_ai()); }

void GeneratorPanel::paint_fade(bool on) {
  btn_fade->setText(on ? "Fade: ON" : "Fade: OFF");
  btn_fade->setStyleSheet(
      flat_button_style(on ? COLOR_AI_ON : BG_CONTROL, on ? TEXT_FADE_ON : TEXT_MUTED, btn_fade->font()));
}

void GeneratorPanel::paint_ai(bool on) {
  btn_ai->setText(on ? "ACTIVE \u258D\u258D" : "START");
  btn_ai->setStyleSheet(
      flat_button_style(on ? COLOR_AI_ON : BG_CONTROL, on ? TEXT_ON_LIGHT : TEXT_MUTED, btn_ai->font()));
}

}  // namespace lumivane
