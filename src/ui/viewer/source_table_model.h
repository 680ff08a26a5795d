// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "monitor/viewer_data.h"

namespace lumivane {

// The selected universe's senders, one row each, in the order the monitor lists them; a
// live source's address carries its colour, the one that marks the levels it wins.
class SourceTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A refresh; the same number of sources only reports its data changed.
  void set_sources(std::vector<SourceView> sources, double now);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The rows as tab-separated lines, each CID in full.
  std::string clipboard_text(const std::vector<int>& rows) const;

 private:
  std::vector<SourceView> sources_;
  double now_ = 0;
};

}  // namespace lumivane
