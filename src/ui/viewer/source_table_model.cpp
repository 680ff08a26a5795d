// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/source_table_model.h"

#include "display/viewer_text.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

constexpr int COLUMN_COUNT = static_cast<int>(SourceColumn::Count);

}  // namespace

void SourceTableModel::set_sources(std::vector<SourceView> sources, double now) {
  now_ = now;
  if (sources.size() != sources_.size()) {
    beginResetModel();
    sources_ = std::move(sources);
    endResetModel();
    return;
  }
  sources_ = std::move(sources);
  if (!sources_.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1), {Qt::DisplayRole, Qt::DecorationRole});
}

int SourceTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sources_.size());
}

int SourceTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant SourceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const SourceView& source = sources_[row];
  const auto column = static_cast<SourceColumn>(index.column());
  // A live source's colour leads its row: the colour that marks the levels it wins.
  if (role == Qt::DecorationRole && column == SourceColumn::Ip && is_live(source)) {
    return source_marker_colour(row);
  }
  // The table shows four bytes of the CID; the hover shows all of it.
  if (role == Qt::ToolTipRole && column == SourceColumn::Cid && source.protocol == Protocol::sACN) {
    return plain_tooltip(QString::fromStdString("CID " + cid_text(source.cid)));
  }
  // A long name may be cut by its column; the hover shows it whole.
  if (role == Qt::ToolTipRole && column == SourceColumn::Name && !source.name.empty()) {
    return plain_tooltip(outside_text(source_cell_text(source, column, now_)));
  }
  if (role != Qt::DisplayRole) return {};
  return outside_text(source_cell_text(source, column, now_));
}

std::string SourceTableModel::clipboard_text(const std::vector<int>& rows) const {
  std::string text;
  for (const int row : rows) {
    if (row >= 0 && row < rowCount()) text += source_clipboard_text(sources_[static_cast<std::size_t>(row)], now_);
  }
  return text;
}

QVariant SourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
    return {};
  return QString::fromStdString(std::string(source_heading(static_cast<SourceColumn>(section))));
}

}  // namespace lumivane
