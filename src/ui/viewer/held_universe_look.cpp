// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/held_universe_look.h"

#include <QBrush>
#include <QColor>
#include <QLabel>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

QColor tint(HoldComparison comparison) {
  switch (comparison) {
    case HoldComparison::Same:
      return QColor(COLOR_START_DIM);
    case HoldComparison::Differs:
      return QColor(COLOR_STOP_DIM);
    case HoldComparison::NoOtherSource:
      return QColor(BG_CONTROL);
  }
  return {};
}

}  // namespace

QVariant held_universe_data(const HoldMarks& marks, UniverseId universe, UniverseColumn column, int role,
                            const QString& shown) {
  const auto mark = marks.of(universe);
  if (!mark) return {};
  switch (role) {
    case Qt::DisplayRole: {
      if (column != UniverseColumn::Universe) return {};
      const std::string_view word = hold_comparison_word(mark->comparison);
      return shown + QString::fromUtf8(" \u00B7 ") + QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    }
    case Qt::BackgroundRole:
      return QBrush(tint(mark->comparison));
    case Qt::ToolTipRole:
      return plain_tooltip(QString::fromStdString(hold_line_text(*mark, marks.priority)));
    default:
      return {};
  }
}

QLabel* make_hold_line(QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setTextFormat(Qt::PlainText);
  line->setFont(ui_font(Face::Arial, 9, true));
  line->setStyleSheet(QString("QLabel { color: %1; }").arg(COLOR_SELECTED));
  line->setFixedHeight(line->fontMetrics().height() + 2);
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return line;
}

void show_hold_line(QLabel& line, const HoldMarks& marks, UniverseId universe) {
  const auto mark = marks.of(universe);
  set_plain_text(line, mark ? QString::fromStdString(hold_line_text(*mark, marks.priority)) : QString());
}

}  // namespace lumivane
