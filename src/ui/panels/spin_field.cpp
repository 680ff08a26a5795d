// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/spin_field.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// Room for the arrow buttons and the field's frame, beside the characters.
constexpr int ARROWS_WIDTH = 22;
// QLineEdit keeps this many pixels free on either side of its text.
constexpr int TEXT_MARGIN = 2;

// A line edit that, while it is not being edited, shows text too long for its room cut
// with an ellipsis and whole in its tooltip: scrolled to its end it would show a part of
// a digit and the last few, such as ")000" for 3000000000. The box keeps its width.
class ElidingLineEdit : public QLineEdit {
 public:
  explicit ElidingLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { follow_text(); });
  }

  QString shown_text() const {
    if (hasFocus()) return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, text_room().width());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QString shown = shown_text();
    if (shown == text()) {
      QLineEdit::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(text_room(), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    follow_text();
  }

 private:
  QRect text_room() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins()).adjusted(TEXT_MARGIN, 0, -TEXT_MARGIN, 0);
  }
  // The whole text in the tooltip, only while it does not fit.
  void follow_text() {
    const bool fits = fontMetrics().horizontalAdvance(text()) <= text_room().width();
    set_plain_tooltip(*this, fits ? QString() : text());
  }
};

}  // namespace

SpinField::SpinField(int minimum, int maximum, AtomicReading& setting, int chars, const QFont& font,
                     QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), setting_(setting) {
  setLineEdit(new ElidingLineEdit(this));
  setFont(font);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  setAccelerated(false);
  // Tab and a click give it the keyboard; the wheel scrolls the panels instead (WheelScroller).
  setFocusPolicy(Qt::StrongFocus);
  // The arrows are triangles drawn as borders: the sides in the button's colour, the base lit.
  setStyleSheet(
      QString("QAbstractSpinBox { background: %1; color: %2; border: none; padding: 1px 2px; "
              "selection-background-color: %3; }"
              "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { background: %4; width: 14px; "
              "border: none; }"
              "QAbstractSpinBox::up-arrow { width: 0; height: 0; border-left: 4px solid %4; "
              "border-right: 4px solid %4; border-bottom: 4px solid %5; }"
              "QAbstractSpinBox::down-arrow { width: 0; height: 0; border-left: 4px solid %4; "
              "border-right: 4px solid %4; border-top: 4px solid %5; }")
          .arg(BG_FIELD, TEXT_BRIGHT, BG_FIELD_SELECTION, BG_CONTROL, COLOR_SPIN_ARROW));
  setFixedWidth(QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars + ARROWS_WIDTH);
  const auto shown = setting_.load();
  lineEdit()->setText(shown ? QString::number(*shown) : QString());
  connect(lineEdit(), &QLineEdit::textChanged, this,
          [this](const QString& text) { setting_.store(read_spin_text(text.toStdString())); });
}

QString SpinField::shown_text() const { return static_cast<const ElidingLineEdit*>(lineEdit())->shown_text(); }

void SpinField::set_value(std::int64_t value) {
  lineEdit()->setText(QString::number(value));
  setting_.store(value);  // also when the text was already this number
}

void SpinField::stepBy(int steps) {
  // The arrows always land inside the range: from an unreadable text they start at the
  // low end, from a typed number beyond the range they come back to its nearest end.
  const auto current = setting_.load();
  const std::int64_t stepped = current ? *current + steps : minimum_;
  set_value(std::clamp<std::int64_t>(stepped, minimum_, maximum_));
  selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

QValidator::State SpinField::validate(QString&, int&) const {
  return QValidator::Acceptable;  // whatever is typed stands; readers decide what it means
}

void SpinField::fixup(QString&) const {}

}  // namespace lumivane
