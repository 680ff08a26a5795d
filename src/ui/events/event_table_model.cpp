// SPDX-License-Identifier: Apache-2.0
#include "ui/events/event_table_model.h"

#include "ui/plain_text.h"

namespace lumivane {

// Holds the events with the filter's choice among them, and writes the chosen ones as table text.
// Positions in the full list and copies of the same events are kept in step and in the same order,
// so a table row and a timeline index are the same number. A reset rebuilds both, new events
// extend both, and a filter change goes through the reset with the clock unchanged.
void EventTableModel::reset(std::vector<ShownEvent> events, EventClock clock) {
  beginResetModel();
  all_ = std::move(events);
  clock_ = clock;
  shown_.clear();
  shown_cache_.clear();
  for (std::size_t i = 0; i < all_.size(); ++i) {
    if (filter_.matches(all_[i])) {
      shown_.push_back(i);
      shown_cache_.push_back(all_[i]);
    }
  }
  endResetModel();
}

void EventTableModel::append(std::vector<ShownEvent> events) {
  std::vector<std::size_t> passing;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Filtered before the move below empties the events, so the index is worked out ahead: with
    // 100 held, the new event at i = 2 will stand at 102.
    if (filter_.matches(events[i])) passing.push_back(all_.size() + i);
  }
  all_.insert(all_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  // Without a passing event there is no row to announce, and the last row below would come before
  // the first.
  if (passing.empty()) return;
  const int row = static_cast<int>(shown_.size());
  // With 40 rows shown and 3 events passing, this announces rows 40 to 42; views need to hear it
  // before the lists grow.
  beginInsertRows({}, row, row + static_cast<int>(passing.size()) - 1);
  for (const std::size_t i : passing) {
    shown_.push_back(i);
    shown_cache_.push_back(all_[i]);
  }
  endInsertRows();
}

void EventTableModel::set_filter(EventFilter filter) {
  filter_ = std::move(filter);
  // The list moves out and back in, so the events held are not copied; just the passing ones are,
  // into the cache.
  reset(std::move(all_), clock_);
}

std::optional<int> EventTableModel::row_of_shown(std::size_t shown_index) const {
  if (shown_index >= shown_.size()) return std::nullopt;
  return static_cast<int>(shown_index);
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString EventTableModel::time_text(double time) const {
  // Seconds from the clock's zero become nanoseconds of UTC: with time_zero 100, a time of 102.5
  // is utc_zero_ns + 2,500,000,000.
  const auto ns = clock_.utc_zero_ns + static_cast<std::int64_t>((time - clock_.time_zero) * 1e9);
  return QString::fromStdString(utc_text(ns).substr(11, 12));
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const ShownEvent& shown = event_of(index.row());
  const Event& event = shown.event;
  QString text;
  switch (index.column()) {
    case Time:
      text = time_text(event.time);
      break;
    case Kind:
      text = QString::fromUtf8(event_kind_name(event.kind).data(), static_cast<qsizetype>(event_kind_name(event.kind).size()));
      if (event.count > 1) text += QString(" ×%1").arg(event.count);
      break;
    case Universe:
      if (event.has_universe) {
        text = QString::number(event.universe);
        if (event.last_universe != event.universe) text += QString("–%1").arg(event.last_universe);
      }
      break;
    case Channel:
      if (event.channel != 0) text = QString::number(event.channel);
      break;
    case Source:
      if (shown.source) text = outside_text(event_source_text(*shown.source));
      break;
    case Detail:
      text = outside_text(event_detail(shown));
      break;
    default:
      break;
  }
  return role == Qt::ToolTipRole ? QVariant(plain_tooltip(text)) : QVariant(text);
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const NAMES[] = {"Time (UTC)", "Kind", "Universe", "Channel", "Source", "Detail"};
  return section >= 0 && section < ColumnCount ? QString(NAMES[section]) : QVariant();
}

}  // namespace lumivane
