// SPDX-License-Identifier: Apache-2.0
#include "ui/events/event_timeline.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "fonts/faces.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// Draws events as marks on lanes over a time axis and turns mouse and keyboard input into changes
// of the view or the selection. The events belong to the caller; lanes are worked out from them
// when they are set or added to, so the caller must report each change. Zooming and moving end the
// following of new events, and showing the whole span starts it again. A selection made here is
// drawn first and then reported through on_selected, while one made by calling select is not
// reported, which keeps two linked views from calling each other endlessly.
constexpr double ZOOM_STEP = 1.5;

// The colour of a mark: losses and glitches red, disputes orange, the rest calm.
QColor mark_colour(EventKind kind) {
  switch (kind) {
    case EventKind::SourceLost:
    case EventKind::Glitch:
    case EventKind::UniverseDark:
    case EventKind::NodeGone:
    case EventKind::DatagramsLost:
    case EventKind::SequenceGap:
      return QColor("#ff5252");
    case EventKind::SlotFight:
    case EventKind::CidConflict:
    case EventKind::RuleViolation:
    case EventKind::SequenceError:
    case EventKind::RateDrop:
      return QColor(COLOR_SELECTED);
    default:
      return QColor(COLOR_ACTIVE);
  }
}

// Axis ticks a readable distance apart: 1, 2 or 5 times a power of ten seconds.
double tick_step(double span, double width) {
  // A tick gets about 90 pixels. A span of 60 s over 900 pixels gives 10 ticks of 6 s; the power
  // is 1, and 10 is the first multiple not below 6, so ticks stand 10 s apart. The span must be
  // above zero for the logarithm.
  const double rough = span / std::max(1.0, width / 90.0);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

}  // namespace

EventTimeline::EventTimeline(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFont(ui_font(Face::Arial, 8));
  setAccessibleName("Timeline");
  setAccessibleDescription("A lane per universe with events; + and - zoom, arrows move, Home shows all");
}

QSize EventTimeline::sizeHint() const {
  return {600, AXIS_HEIGHT + MOST_LANES_SHOWN * LANE_HEIGHT + 4};
}

void EventTimeline::set_events(const std::vector<ShownEvent>* events, std::function<QString(double)> time_text) {
  // The pointer is kept, not a copy, so the list must outlive its use here. The old selection is
  // an index into the earlier contents and is dropped.
  events_ = events;
  time_text_ = std::move(time_text);
  selected_.reset();
  lanes_ = events_ ? TimelineLanes::of(*events_) : TimelineLanes{};
  show_all();
}

void EventTimeline::events_added() {
  lanes_ = events_ ? TimelineLanes::of(*events_) : TimelineLanes{};
  if (following_ && events_ && !events_->empty()) {
    const double newest = events_->back().event.time;
    // Moves once the newest event enters the last twentieth of the view, and leaves a tenth free
    // after it. For a view of 0 to 60 and an event at 58, past 57, the shift is 58 - 60 + 6 = 4,
    // so the view ends at 64.
    if (newest > view_.to - view_.span() * 0.05) view_ = view_.moved(newest - view_.to + view_.span() * 0.1);
  }
  update();
}

void EventTimeline::show_all() {
  if (events_ && !events_->empty()) {
    // The first and last entries are taken as the ends of the span, which relies on the list being
    // in time order.
    view_ = TimelineView::around(events_->front().event.time, events_->back().event.time);
  } else {
    view_ = {0, 60};
  }
  following_ = true;
  update();
}

void EventTimeline::set_view(const TimelineView& view) {
  view_ = view;
  update();
}

void EventTimeline::select(std::optional<std::size_t> index) {
  selected_ = index;
  if (index && events_ && *index < events_->size()) {
    const double time = (*events_)[*index].event.time;
    // A visible event leaves the view alone; another is brought to the middle. For a view of 0 to
    // 60 and an event at 100, the shift is 70.
    if (time < view_.from || time > view_.to) view_ = view_.moved(time - (view_.from + view_.to) / 2);
  }
  update();
}

// At least 1, since a drag divides by this width even in a very narrow widget.
double EventTimeline::plot_width() const { return std::max(1, width() - LABEL_WIDTH - 4); }

double EventTimeline::column_of(double time) const { return LABEL_WIDTH + view_.x_of(time, plot_width()); }

int EventTimeline::row_of_lane(std::size_t lane) const {
  return AXIS_HEIGHT + static_cast<int>(lane) * LANE_HEIGHT + LANE_HEIGHT / 2;
}

void EventTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(BG_CANVAS));
  const double width = plot_width();
  // The axis: ticks with their times of day.
  painter.setPen(QColor(TEXT_NOTE));
  const double step = tick_step(view_.span(), width);
  // Ticks stand on whole multiples of the step, so they keep their times while the view moves:
  // from 7 with a step of 5, the first is at 10.
  for (double t = std::ceil(view_.from / step) * step; t <= view_.to; t += step) {
    const int x = static_cast<int>(column_of(t));
    painter.drawLine(x, AXIS_HEIGHT - 4, x, height());
    if (time_text_) {
      QString text = time_text_(t);
      if (step >= 1) text.chop(4);  // whole seconds need no milliseconds
      painter.drawText(x + 2, AXIS_HEIGHT - 5, text);
    }
  }
  painter.setPen(QColor(LINE_GRID));
  for (std::size_t lane = 0; lane < lanes_.count(); ++lane) {
    const int y = row_of_lane(lane);
    painter.setPen(QColor(LINE_GRID));
    painter.drawLine(LABEL_WIDTH, y, this->width(), y);
    painter.setPen(QColor(TEXT_CAPTION));
    const QString label = lane < lanes_.universes.size() ? QString("U %1").arg(lanes_.universes[lane]) : "nodes";
    painter.drawText(QRect(2, y - LANE_HEIGHT / 2, LABEL_WIDTH - 4, LANE_HEIGHT), Qt::AlignVCenter | Qt::AlignLeft,
                     label);
  }
  if (!events_) return;
  for (std::size_t i = 0; i < events_->size(); ++i) {
    const Event& event = (*events_)[i].event;
    if (event.time < view_.from || event.time > view_.to) continue;
    const int x = static_cast<int>(column_of(event.time));
    const int y = row_of_lane(lanes_.lane_of(event));
    painter.fillRect(x - 1, y - 4, 3, 9, mark_colour(event.kind));
  }
  if (selected_ && *selected_ < events_->size()) {
    const Event& event = (*events_)[*selected_].event;
    const int x = static_cast<int>(column_of(event.time));
    const int y = row_of_lane(lanes_.lane_of(event));
    painter.setPen(QPen(QColor(COLOR_HIGHLIGHT), 2));
    painter.drawRect(x - 4, y - 6, 8, 12);
  }
  if (hasFocus()) {
    painter.setPen(QPen(QColor(COLOR_FOCUS), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void EventTimeline::zoom(double factor, double centre) {
  view_ = view_.zoomed(factor, centre);
  following_ = false;
  update();
}

void EventTimeline::wheelEvent(QWheelEvent* event) {
  const double centre = view_.time_at(event->position().x() - LABEL_WIDTH, plot_width());
  zoom(event->angleDelta().y() > 0 ? 1 / ZOOM_STEP : ZOOM_STEP, centre);
  event->accept();
}

void EventTimeline::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Remembered before the early return, so a drag can also begin on the axis.
  drag_x_ = event->position().x();
  if (!events_ || event->position().y() < AXIS_HEIGHT) return;
  // The check above keeps this from being negative before the unsigned cast. At y = 40 the result
  // is (40 - 16) / 14, lane 1.
  const auto lane = static_cast<std::size_t>((event->position().y() - AXIS_HEIGHT) / LANE_HEIGHT);
  const auto found = event_at(*events_, lanes_, view_, plot_width(), lane, event->position().x() - LABEL_WIDTH, 6);
  if (found) {
    select(found);
    if (on_selected) on_selected(*found);
  }
}

void EventTimeline::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_x_ || !(event->buttons() & Qt::LeftButton)) return;
  const double dx = event->position().x() - *drag_x_;
  drag_x_ = event->position().x();
  // The content follows the pointer, so the view moves the other way: 10 pixels right on a 600
  // pixel plot of 60 s moves it 1 s back.
  view_ = view_.moved(-dx / plot_width() * view_.span());
  following_ = false;
  update();
}

void EventTimeline::step_selection(int direction) {
  if (!events_ || events_->empty()) return;
  std::size_t next = 0;
  if (selected_) {
    const auto last = static_cast<std::ptrdiff_t>(events_->size()) - 1;
    // Signed arithmetic, because stepping back from index 0 would wrap an unsigned one; the clamp
    // holds the selection at either end. With nothing selected, both directions start at the first
    // event.
    next = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(*selected_) + direction, 0, last));
  }
  select(next);
  if (on_selected) on_selected(next);
}

void EventTimeline::keyPressEvent(QKeyEvent* event) {
  const double middle = (view_.from + view_.to) / 2;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoom(1 / ZOOM_STEP, middle);
      return;
    case Qt::Key_Minus:
      zoom(ZOOM_STEP, middle);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (event->modifiers() & Qt::ShiftModifier) {  // Shift: from event to event
        step_selection(event->key() == Qt::Key_Left ? -1 : 1);
      } else {
        view_ = view_.moved((event->key() == Qt::Key_Left ? -0.2 : 0.2) * view_.span());
        following_ = false;
        update();
      }
      return;
    case Qt::Key_Home:
      show_all();
      return;
    default:
      // Keys not used here go to the base class, which lets the parent widget have them.
      QWidget::keyPressEvent(event);
  }
}

}  // namespace lumivane
