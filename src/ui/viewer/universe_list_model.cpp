// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/universe_list_model.h"

#include <algorithm>

#include "ui/plain_text.h"
#include "ui/viewer/held_universe_look.h"

namespace lumivane {

namespace {

constexpr int COLUMN_COUNT = static_cast<int>(UniverseColumn::Count);

bool is_numeric(UniverseColumn column) {
  return column == UniverseColumn::Universe || column == UniverseColumn::Sources ||
         column == UniverseColumn::Rate;
}

}  // namespace

void UniverseListModel::set_rows(std::vector<UniverseSummary> rows, double now) {
  rows_ = std::move(rows);
  now_ = now;
  auto shown = universe_row_order(rows_, order_);
  if (shown != shown_) {
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
    return;
  }
  if (!shown_.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1),
                     {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

void UniverseListModel::set_active_only(bool active_only) {
  if (order_.active_only == active_only) return;
  order_.active_only = active_only;
  reorder();
}

void UniverseListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= COLUMN_COUNT) return;
  order_.column = static_cast<UniverseColumn>(column);
  order_.descending = order == Qt::DescendingOrder;
  reorder();
}

void UniverseListModel::reorder() {
  beginResetModel();
  shown_ = universe_row_order(rows_, order_);
  endResetModel();
}

std::optional<UniverseId> UniverseListModel::universe_at(int row) const {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  return rows_[shown_[static_cast<std::size_t>(row)]].universe;
}

std::optional<int> UniverseListModel::row_of(UniverseId universe) const {
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    if (rows_[shown_[row]].universe == universe) return static_cast<int>(row);
  }
  return std::nullopt;
}

int UniverseListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int UniverseListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant UniverseListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto column = static_cast<UniverseColumn>(index.column());
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(is_numeric(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                  : Qt::AlignLeft | Qt::AlignVCenter);
  }
  const UniverseSummary& row = rows_[shown_[static_cast<std::size_t>(index.row())]];
  if (!hold_marks_.universes.empty()) {
    const QVariant held = held_universe_data(hold_marks_, row.universe, column, role,
                                             outside_text(universe_cell_text(row, column, now_)));
    if (held.isValid()) return held;
  }
  if (role != Qt::DisplayRole) return {};
  return outside_text(universe_cell_text(row, column, now_));
}

QVariant UniverseListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
    return {};
  return QString::fromStdString(std::string(universe_heading(static_cast<UniverseColumn>(section))));
}

}  // namespace lumivane
