// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QTableView>
#include <QWidget>

namespace lumivane {

// A table view in the main window's dark look (canvas background, grey headings, the
// border in `focus_colour` while it has the keyboard), read-only, a row selected at a time,
// rows of a fixed `row_height` so the view places many rows without measuring any, and Tab
// moving on to the next control while the arrow keys move within the table.
QTableView* dark_table(QAbstractItemModel* model, QWidget* parent, int row_height, const QString& focus_colour);

}  // namespace lumivane
