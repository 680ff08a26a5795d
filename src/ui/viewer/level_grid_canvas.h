// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "display/viewer_text.h"
#include "display/viewer_data.h"

namespace lumivane {

// A universe's 512 levels as a grid of numbered cells, shaded by level. Painting and the
// hover both take their places from level_cell(). A refresh repaints only the cells whose
// level changed, and each cell is two blits of pictures made once: its channel number
// from a picture of all the numbers, its level from one picture per level and format.
class LevelGridCanvas : public QWidget {
 public:
  explicit LevelGridCanvas(QWidget* parent);

  // Shows the universe's frame and who drives each slot.
  void show_detail(UniverseDetail detail);
  // Shows no levels, for a universe never received.
  void show_nothing();

  void set_format(LevelFormat format);
  LevelFormat format() const { return format_; }

  // What cell `index` shows: its level in the current format, empty when the frame does
  // not carry the channel.
  QString cell_text(int index) const;
  std::optional<std::uint8_t> level(int index) const;
  // The frame and slot owners shown.
  const UniverseDetail& shown() const { return detail_; }
  // What hovering cell `index` shows.
  QString tooltip_text(int index) const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr std::int16_t ABSENT = -1;

  void build_numbers();
  const std::array<QPixmap, 256>& tiles();
  void repaint_changed(const std::array<std::int16_t, DMX_CHANNELS>& before);
  void refresh_tooltip();

  LevelFormat format_ = LevelFormat::Decimal;
  std::array<std::int16_t, DMX_CHANNELS> levels_{};
  UniverseDetail detail_;
  std::optional<int> tooltip_cell_;  // the cell whose hover was last shown
  QPixmap numbers_;
  QPixmap absent_tile_;
  std::array<std::array<QPixmap, 256>, 3> tiles_;
  std::array<bool, 3> tiles_built_{};
};

}  // namespace lumivane
