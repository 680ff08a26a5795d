// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/source_colours.h"
#include "display/viewer_text.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// A universe's 512 levels as a grid of numbered cells, shaded by level, each marked along
// its bottom in the colour of the source that wins it. Painting and the hover both take
// their places from level_cell(). A refresh repaints only the cells whose level or winner
// changed, and each cell is two blits of pictures made once: its channel number from a
// picture of all the numbers, its level with its winner's mark from one picture per level,
// format and winner's colour (a third blit for the mark alone would cost a third more).
// From the keyboard the arrow keys move a cursor over the cells; the cell under it shows
// its hover and is what a screen reader is told (the grid's accessible description).
class LevelGridCanvas : public QWidget {
 public:
  explicit LevelGridCanvas(QWidget* parent);

  // Shows the universe's frame and who drives each slot.
  void show_detail(UniverseDetail detail);
  // Shows no levels, for a universe never received.
  void show_nothing();
  // The levels are held after the last source went: drawn dimmed with `text`; empty while
  // they are live.
  void set_held(const QString& text);
  const QString& held() const { return held_; }

  void set_format(LevelFormat format);
  LevelFormat format() const { return format_; }

  // What cell `index` shows: its level in the current format, empty when the frame does
  // not carry the channel.
  QString cell_text(int index) const;
  std::optional<std::uint8_t> level(int index) const;
  // The source (index into the shown detail's sources) that wins cell `index`, whose
  // colour marks the cell; nothing where no live source drives it.
  std::optional<std::size_t> winner(int index) const;
  // The colour that marks the winner of cell `index`, as painted.
  std::optional<QColor> mark_colour(int index) const;
  // The frame and slot owners shown.
  const UniverseDetail& shown() const { return detail_; }
  // What hovering cell `index` shows.
  QString tooltip_text(int index) const;

  QSize sizeHint() const override;

  // The cell the keyboard is on (0-511).
  int cursor() const { return cursor_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  static constexpr std::int16_t ABSENT = -1;
  static constexpr std::int8_t NO_WINNER = -1;

  void build_numbers();
  // The tiles of the current format for cells won by `winner`, made on first use.
  const std::array<QPixmap, 256>& tiles(std::int8_t winner);
  void take_winners();
  void repaint_changed(const std::array<std::int16_t, DMX_CHANNELS>& before,
                       const std::array<std::int8_t, DMX_CHANNELS>& winners_before);
  void refresh_tooltip();
  void show_tooltip(int index, QPoint at);
  void move_cursor(int index);
  // Tells a screen reader what the cursor's cell holds, when that changed.
  void describe_cursor();

  LevelFormat format_ = LevelFormat::Decimal;
  std::array<std::int16_t, DMX_CHANNELS> levels_{};
  std::array<std::int8_t, DMX_CHANNELS> winners_{};  // NO_WINNER or an index into detail_.sources
  UniverseDetail detail_;
  QString held_;
  std::optional<int> tooltip_cell_;  // the cell whose hover was last shown
  bool tooltip_from_keys_ = false;   // shown for the keyboard's cursor, not under the pointer
  int cursor_ = 0;
  QPixmap numbers_;
  QPixmap absent_tile_;
  // Per format, unmarked and then in each source colour: the kinds of tile.
  static constexpr std::size_t TILE_KINDS = SOURCE_COLOUR_COUNT + 1;
  std::vector<std::array<QPixmap, 256>> tiles_ = std::vector<std::array<QPixmap, 256>>(3 * TILE_KINDS);
  std::array<bool, 3 * TILE_KINDS> tiles_built_{};
  std::array<QColor, SOURCE_COLOUR_COUNT> marks_;
};

}  // namespace lumivane
