// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/hold_view.h"
#include "display/viewer_text.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// The viewer's universe list: every universe the monitor has seen or heard announced,
// sortable by any column, optionally only the active ones. Sorting and filtering are done
// on the plain rows (universe_row_order), not through a proxy, so that a refresh of
// 32 768 universes costs one sort of integers rather than 32 768 rounds of QVariant.
class UniverseListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A refresh: the rows and the clock they are stamped on. Rows that keep their place
  // only report their data changed; a new order or count resets the model.
  void set_rows(std::vector<UniverseSummary> rows, double now);
  void set_active_only(bool active_only);
  // The held universes, shown from the next set_rows on (see held_universe_data).
  void set_hold_marks(HoldMarks marks) { hold_marks_ = std::move(marks); }
  const UniverseOrder& order() const { return order_; }

  // The universe shown in a row, and the row that shows a universe.
  std::optional<UniverseId> universe_at(int row) const;
  std::optional<int> row_of(UniverseId universe) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void reorder();

  std::vector<UniverseSummary> rows_;
  std::vector<std::uint32_t> shown_;  // row → index into rows_
  UniverseOrder order_;
  HoldMarks hold_marks_;
  double now_ = 0;
};

}  // namespace lumivane
