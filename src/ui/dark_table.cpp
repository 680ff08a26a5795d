// SPDX-License-Identifier: Apache-2.0
#include "ui/dark_table.h"

#include <QHeaderView>

#include "fonts/faces.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

QString dark_table_style(const QString& focus_colour) {
  return QString(
             "QTableView { background: %1; color: %4; gridline-color: %2; border: 1px solid %5; "
             "selection-background-color: %6; selection-color: %7; }"
             "QHeaderView::section { background: %2; color: %8; border: none; border-right: 1px solid %3; "
             "border-bottom: 1px solid %3; padding: 2px 4px; }"
             "QTableCornerButton::section { background: %2; border: none; }"
             "QTableView:focus { border-color: %9; }")
      .arg(BG_CANVAS, BG_PANEL, BG_MAIN, TEXT_BRIGHT, LINE_SECTION, TABLE_SELECTED_BG, TABLE_SELECTED_TEXT,
           TEXT_CAPTION, focus_colour);
}

}  // namespace

QTableView* dark_table(QAbstractItemModel* model, QWidget* parent, int row_height, const QString& focus_colour) {
  auto* table = new QTableView(parent);
  table->setModel(model);
  table->setStyleSheet(dark_table_style(focus_colour));
  table->setFont(ui_font(Face::Arial, 9));
  table->horizontalHeader()->setFont(ui_font(Face::Arial, 9, true));
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(row_height);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->setTabKeyNavigation(false);
  return table;
}

}  // namespace lumivane
