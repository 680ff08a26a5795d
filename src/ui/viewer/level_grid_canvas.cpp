// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/level_grid_canvas.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QCursor>
#include <QToolTip>
#include <algorithm>

#include "display/level_grid.h"
#include "ui/plain_text.h"
#include "ui/panels/held_overlay.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// Beyond this many changed cells one repaint of the whole grid is cheaper than a dirty
// region built from that many rectangles.
constexpr int MAX_CELL_UPDATES = 48;

// The number strip is a shade lighter than the empty canvas, its text greyed like a hint.
const QString& NUMBER_STRIP = BG_MAIN;
const QString& NUMBER_TEXT = TEXT_DISABLED;
// The shades behind the levels rise from the canvas colour to the generator's cyan.
const Rgb SHADE_LOW = theme_rgb(BG_CANVAS);
const Rgb SHADE_HIGH = theme_rgb(COLOR_AI_ON);

QRect to_qrect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

QPixmap blank_pixmap(QSize size, qreal ratio) {
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace

LevelGridCanvas::LevelGridCanvas(QWidget* parent) : QWidget(parent) {
  levels_.fill(ABSENT);
  winners_.fill(NO_WINNER);
  for (std::size_t i = 0; i < marks_.size(); ++i) marks_[i] = source_marker_colour(i);
  const Size size = level_grid_size();
  setFixedSize(size.width, size.height);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted, nothing behind is needed
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName("Levels");
  describe_cursor();
}

QSize LevelGridCanvas::sizeHint() const {
  const Size size = level_grid_size();
  return {size.width, size.height};
}

void LevelGridCanvas::show_detail(UniverseDetail detail) {
  const auto before = levels_;
  const auto winners_before = winners_;
  const std::size_t carried = std::min(detail.frame.size(), DMX_CHANNELS);
  for (std::size_t i = 0; i < DMX_CHANNELS; ++i) levels_[i] = i < carried ? detail.frame[i] : ABSENT;
  detail_ = std::move(detail);
  take_winners();
  repaint_changed(before, winners_before);
  refresh_tooltip();
  if (hasFocus()) describe_cursor();
}

void LevelGridCanvas::show_nothing() {
  const auto before = levels_;
  const auto winners_before = winners_;
  levels_.fill(ABSENT);
  detail_ = {};
  take_winners();
  repaint_changed(before, winners_before);
  refresh_tooltip();
  if (hasFocus()) describe_cursor();
}

void LevelGridCanvas::take_winners() {
  const std::size_t sources = detail_.sources.size();
  for (std::size_t i = 0; i < DMX_CHANNELS; ++i) {
    const SlotOwner& owner = detail_.owners[i];
    const bool driven = levels_[i] != ABSENT && owner.reason != SlotReason::None && owner.source >= 0 &&
                        static_cast<std::size_t>(owner.source) < sources;
    winners_[i] = driven ? static_cast<std::int8_t>(owner.source) : NO_WINNER;
  }
}

// A hover left open would go on showing the level of an older refresh beside the cell's
// newer one: it is rewritten from the snapshot the cells were just drawn from.
void LevelGridCanvas::refresh_tooltip() {
  if (!tooltip_cell_ || !QToolTip::isVisible()) return;
  show_tooltip(*tooltip_cell_, QCursor::pos());
}

// Under the pointer the hover goes when the pointer leaves the cell; for the keyboard's
// cursor it stands below the cell until the cursor moves on.
void LevelGridCanvas::show_tooltip(int index, QPoint at) {
  const QRect cell = to_qrect(level_cell(index));
  if (tooltip_from_keys_) {
    QToolTip::showText(mapToGlobal(cell.bottomLeft()), tooltip_text(index), this);
  } else {
    QToolTip::showText(at, tooltip_text(index), this, cell);
  }
}

void LevelGridCanvas::repaint_changed(const std::array<std::int16_t, DMX_CHANNELS>& before,
                                      const std::array<std::int8_t, DMX_CHANNELS>& winners_before) {
  std::array<bool, DMX_CHANNELS> differs{};
  int changed = 0;
  for (std::size_t i = 0; i < DMX_CHANNELS; ++i) {
    differs[i] = before[i] != levels_[i] || winners_before[i] != winners_[i];
    changed += differs[i] ? 1 : 0;
  }
  if (changed == 0) return;
  if (changed > MAX_CELL_UPDATES) {
    update();
    return;
  }
  for (std::size_t i = 0; i < DMX_CHANNELS; ++i) {
    if (differs[i]) update(to_qrect(level_value_area(static_cast<int>(i))));
  }
}

void LevelGridCanvas::set_format(LevelFormat format) {
  if (format == format_) return;
  format_ = format;
  update();
  describe_cursor();
}

void LevelGridCanvas::keyPressEvent(QKeyEvent* event) {
  const int column = cursor_ % LEVEL_COLUMNS;
  const int last = static_cast<int>(DMX_CHANNELS) - 1;
  switch (event->key()) {
    case Qt::Key_Left:
      if (column > 0) move_cursor(cursor_ - 1);
      return;
    case Qt::Key_Right:
      if (column < LEVEL_COLUMNS - 1) move_cursor(cursor_ + 1);
      return;
    case Qt::Key_Up:
      if (cursor_ >= LEVEL_COLUMNS) move_cursor(cursor_ - LEVEL_COLUMNS);
      return;
    case Qt::Key_Down:
      if (cursor_ + LEVEL_COLUMNS <= last) move_cursor(cursor_ + LEVEL_COLUMNS);
      return;
    case Qt::Key_Home:
      move_cursor(event->modifiers() & Qt::ControlModifier ? 0 : cursor_ - column);
      return;
    case Qt::Key_End:
      move_cursor(event->modifiers() & Qt::ControlModifier ? last : cursor_ - column + LEVEL_COLUMNS - 1);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The keyboard has no hover: the cell reached shows the hover a pointer there would.
void LevelGridCanvas::move_cursor(int index) {
  update(to_qrect(level_cell(cursor_)));
  cursor_ = index;
  const QRect cell = to_qrect(level_cell(cursor_));
  update(cell);
  describe_cursor();
  tooltip_cell_ = cursor_;
  tooltip_from_keys_ = true;
  show_tooltip(cursor_, {});
}

void LevelGridCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update(to_qrect(level_cell(cursor_)));
  describe_cursor();
}

void LevelGridCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update(to_qrect(level_cell(cursor_)));
  if (tooltip_from_keys_ && QToolTip::isVisible()) QToolTip::hideText();
  tooltip_from_keys_ = false;
}

void LevelGridCanvas::describe_cursor() {
  const QString text = QString::fromStdString(slot_tooltip_text(static_cast<std::size_t>(cursor_) + 1, detail_))
                           .replace('\n', ". ");
  const QString described = held_.isEmpty() ? text : held_ + ". " + text;
  if (described != accessibleDescription()) setAccessibleDescription(described);
}

std::optional<std::uint8_t> LevelGridCanvas::level(int index) const {
  const std::int16_t value = levels_.at(static_cast<std::size_t>(index));
  if (value == ABSENT) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::optional<std::size_t> LevelGridCanvas::winner(int index) const {
  const std::int8_t source = winners_.at(static_cast<std::size_t>(index));
  if (source == NO_WINNER) return std::nullopt;
  return static_cast<std::size_t>(source);
}

std::optional<QColor> LevelGridCanvas::mark_colour(int index) const {
  const auto source = winner(index);
  if (!source) return std::nullopt;
  return marks_[*source % marks_.size()];
}

QString LevelGridCanvas::cell_text(int index) const {
  const auto value = level(index);
  return value ? QString::fromStdString(level_text(*value, format_)) : QString();
}

QString LevelGridCanvas::tooltip_text(int index) const {
  return plain_tooltip(QString::fromStdString(slot_tooltip_text(static_cast<std::size_t>(index) + 1, detail_)));
}

bool LevelGridCanvas::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const auto index = level_cell_at({help->pos().x(), help->pos().y()});
  tooltip_cell_ = index;
  tooltip_from_keys_ = false;
  if (!index) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  show_tooltip(*index, help->globalPos());
  return true;
}

void LevelGridCanvas::build_numbers() {
  const qreal ratio = devicePixelRatioF();
  numbers_ = blank_pixmap(size(), ratio);
  numbers_.fill(QColor(BG_CANVAS));
  QPainter painter(&numbers_);
  painter.setFont(ui_font(Face::Arial, 6.5));
  painter.setPen(QColor(NUMBER_TEXT));
  for (int i = 0; i < static_cast<int>(DMX_CHANNELS); ++i) {
    const Rect cell = level_cell(i);
    const QRect strip(cell.x, cell.y, cell.width, LEVEL_NUMBER_H);
    painter.fillRect(strip, QColor(NUMBER_STRIP));
    painter.drawText(strip, Qt::AlignCenter, QString::number(i + 1));
  }
  const Rect value = level_value_area(0);
  absent_tile_ = blank_pixmap({value.width, value.height}, ratio);
  absent_tile_.fill(QColor(BG_CANVAS));

}

const std::array<QPixmap, 256>& LevelGridCanvas::tiles(std::int8_t winner) {
  const std::size_t kind = winner == NO_WINNER ? 0 : 1 + static_cast<std::size_t>(winner) % SOURCE_COLOUR_COUNT;
  const std::size_t set = static_cast<std::size_t>(format_) * TILE_KINDS + kind;
  if (tiles_built_[set]) return tiles_[set];
  const Rect mark = level_owner_mark(0);
  const Rect value = level_value_area(0);
  const Rect text = level_text_area(0);
  const QRect area(0, 0, value.width, value.height);
  // The level is written above the owner mark, which is painted over the tile's bottom.
  const QRect text_area(text.x - value.x, text.y - value.y, text.width, text.height);
  const QFont font = ui_font(Face::Arial, 8, true);
  for (int level = 0; level < 256; ++level) {
    const auto l = static_cast<std::uint8_t>(level);
    QPixmap& tile = tiles_[set][static_cast<std::size_t>(level)];
    tile = blank_pixmap(area.size(), devicePixelRatioF());
    const Rgb shade = level_shade(l, SHADE_LOW, SHADE_HIGH);
    tile.fill(QColor(shade.r, shade.g, shade.b));
    QPainter painter(&tile);
    painter.setFont(font);
    painter.setPen(level_text_dark(l) ? QColor(TEXT_ON_LIGHT) : QColor(TEXT_BRIGHT));
    painter.drawText(text_area, Qt::AlignCenter, QString::fromStdString(level_text(l, format_)));
    if (kind > 0) painter.fillRect(mark.x - value.x, mark.y - value.y, mark.width, mark.height, marks_[kind - 1]);
  }
  tiles_built_[set] = true;
  return tiles_[set];
}

void LevelGridCanvas::paintEvent(QPaintEvent* event) {
  if (numbers_.isNull()) build_numbers();
  QPainter painter(this);
  const QRect dirty = event->rect();
  painter.drawPixmap(
      dirty, numbers_,
      QRectF(dirty.topLeft() * numbers_.devicePixelRatio(), dirty.size() * numbers_.devicePixelRatio()));
  for (int i = 0; i < static_cast<int>(DMX_CHANNELS); ++i) {
    const Rect value = level_value_area(i);
    if (!dirty.intersects(to_qrect(value))) continue;
    const std::int16_t level = levels_[static_cast<std::size_t>(i)];
    painter.drawPixmap(value.x, value.y,
                       level == ABSENT ? absent_tile_
                                       : tiles(winners_[static_cast<std::size_t>(i)])[static_cast<std::size_t>(level)]);
  }
  if (!held_.isEmpty()) {
    painter.setClipRect(dirty);
    paint_held(painter, rect(), held_);
  }
  if (hasFocus()) {
    // Inside the cell, so that the neighbours' repaints never leave part of it behind.
    painter.setClipRect(dirty);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(COLOR_FOCUS), 2, Qt::DashLine));
    painter.drawRect(to_qrect(level_cell(cursor_)).adjusted(1, 1, -1, -1));
  }
}

void LevelGridCanvas::set_held(const QString& text) {
  if (text == held_) return;
  held_ = text;
  update();
  describe_cursor();
}

}  // namespace lumivane
