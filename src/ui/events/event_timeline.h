// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "events/event_text.h"
#include "events/timeline_view.h"

namespace lumivane {

// The Events window's timeline: a lane per universe that has events (nodes and the system
// in a last one), each event a mark at its time. The wheel, + and - zoom from a day down to
// a few frames about the pointer (or the middle), the arrow keys and a drag move, Home
// shows every event and, live, follows the newest again. A click or Enter on a mark
// selects its event.
class EventTimeline : public QWidget {
 public:
  static constexpr int LABEL_WIDTH = 56;
  static constexpr int LANE_HEIGHT = 14;
  static constexpr int AXIS_HEIGHT = 16;
  static constexpr int MOST_LANES_SHOWN = 8;

  explicit EventTimeline(QWidget* parent = nullptr);

  // The events shown (those the filter lets through), `time_text` writing times on the axis.
  void set_events(const std::vector<ShownEvent>* events, std::function<QString(double)> time_text);
  // Newer events came: while following, the view keeps the newest in sight.
  void events_added();
  void select(std::optional<std::size_t> index);
  void set_following(bool following) { following_ = following; }
  bool following() const { return following_; }
  void show_all();
  const TimelineView& view() const { return view_; }
  void set_view(const TimelineView& view);
  const TimelineLanes& lanes() const { return lanes_; }
  // The pixel column of `time` in the widget, and the row of a lane: for tests and clicks.
  double column_of(double time) const;
  int row_of_lane(std::size_t lane) const;

  std::function<void(std::size_t index)> on_selected;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double plot_width() const;
  void zoom(double factor, double centre);
  void step_selection(int direction);

  const std::vector<ShownEvent>* events_ = nullptr;
  std::function<QString(double)> time_text_;
  TimelineLanes lanes_;
  TimelineView view_;
  std::optional<std::size_t> selected_;
  bool following_ = true;
  std::optional<double> drag_x_;
};

}  // namespace lumivane
