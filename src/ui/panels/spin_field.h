// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractSpinBox>
#include <cstdint>
#include <optional>

#include "core/spin_value.h"

class QFont;

namespace lumivane {

// A spin box whose range binds only its arrows. The operator may type anything: every
// edit stores what the text reads as (a whole number as typed, also out of range; a
// decimal by its whole part; anything else as "cannot be read") into the setting at once,
// without an apply step. The box's width never follows the text: a text too long for it is
// shown cut with an ellipsis while not being edited.
class SpinField : public QAbstractSpinBox {
 public:
  SpinField(int minimum, int maximum, AtomicReading& setting, int chars, const QFont& font, QWidget* parent);

  // Shows `value` and stores it, also beyond the arrows' range (a pixel click sets the
  // Start Channel up to 677).
  void set_value(std::int64_t value);
  std::optional<std::int64_t> reading() const { return setting_.load(); }
  // What the box shows: the text, or while it is not being edited and the text is too long
  // for the box, its start and an ellipsis (the whole is then the tooltip).
  QString shown_text() const;

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  const int minimum_;
  const int maximum_;
  AtomicReading& setting_;
};

}  // namespace lumivane
