// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <array>
#include <functional>
#include <optional>

#include "output/pattern_generator.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumivane {

class LumivaneEngine;
class SpinField;
class ValueSlider;

// Asks the operator for a colour; nothing when the choice is cancelled.
using ColourChooser = std::function<std::optional<Rgb>(QWidget* parent)>;
// The platform's modal colour chooser titled "Select Color", opened without a colour.
std::optional<Rgb> ask_colour(QWidget* parent);

// A palette cell: a left click or Space sets its colour, a right click or Delete clears it.
class Swatch : public QLabel {
 public:
  explicit Swatch(QWidget* parent);
  std::function<void()> on_left_click;
  std::function<void()> on_right_click;
  // The background colour text the swatch shows.
  const QString& background() const { return background_; }
  void set_background(const QString& color);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString background_;
};

// The pattern generator's panel, "RU Dovuro": speed and width sliders, the ten palette
// swatches, the fade switch, the amount of universes and the generator's on/off button,
// and how the tools send when sACN is the protocol (priority, TTL, a unicast destination,
// synchronisation and its address). Its controls write the output settings at once; the
// switches act through the engine.
class GeneratorPanel : public QGroupBox {
 public:
  GeneratorPanel(LumivaneEngine& engine, QWidget* parent);

  void pick_color(int idx);
  void clear_color(int idx);
  void toggle_fade();
  void toggle_ai();

  // Tests answer the colour chooser themselves.
  void set_colour_chooser(ColourChooser chooser) { choose_colour_ = std::move(chooser); }

  ValueSlider* slider_speed = nullptr;
  ValueSlider* slider_width = nullptr;
  std::array<Swatch*, PALETTE_SLOTS> palette_labels{};
  QPushButton* btn_fade = nullptr;
  SpinField* spin_amt = nullptr;
  QPushButton* btn_ai = nullptr;
  SpinField* spin_priority = nullptr;
  SpinField* spin_ttl = nullptr;
  QLineEdit* edit_destination = nullptr;
  QCheckBox* chk_sync = nullptr;
  SpinField* spin_sync = nullptr;

 private:
  void paint_fade(bool on);
  void paint_ai(bool on);

  LumivaneEngine& engine_;
  ColourChooser choose_colour_ = ask_colour;
};

}  // namespace lumivane
