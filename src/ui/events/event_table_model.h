// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "events/event_filter.h"
#include "events/event_text.h"

namespace lumivane {

// The Events window's rows: every event it was given, in the order given, and those the
// filter lets through, one row each (time, kind, universe, channel, source, detail). Names
// from the network reach a cell only in their visible form, and a cell is plain text.
class EventTableModel : public QAbstractTableModel {
 public:
  enum Column { Time, Kind, Universe, Channel, Source, Detail, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  // All events anew, times written by `clock`.
  void reset(std::vector<ShownEvent> events, EventClock clock);
  // Newer events after those held.
  void append(std::vector<ShownEvent> events);
  void set_filter(EventFilter filter);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The event of a row, and the rows shown as the timeline draws them.
  const ShownEvent& event_of(int row) const { return all_[shown_[static_cast<std::size_t>(row)]]; }
  std::optional<int> row_of_shown(std::size_t shown_index) const;
  const std::vector<ShownEvent>& shown_events() const { return shown_cache_; }
  const std::vector<ShownEvent>& all_events() const { return all_; }
  const EventClock& clock() const { return clock_; }
  // "21:43:07.120": the time of day in UTC, to the millisecond.
  QString time_text(double time) const;

 private:
  void refilter();

  std::vector<ShownEvent> all_;
  std::vector<std::size_t> shown_;        // indices into all_
  std::vector<ShownEvent> shown_cache_;   // the rows' events, for the timeline
  EventFilter filter_;
  EventClock clock_;
};

}  // namespace lumivane
