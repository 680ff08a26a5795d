// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <string>
#include <string_view>
#include <unordered_map>

#include "blinkstorm/game_assets.h"
#include "blinkstorm/game_model.h"
#include "blinkstorm/random_source.h"

namespace lumivane::blinkstorm {

QColor to_qcolor(std::string_view colour);

// A brush that paints only some pixels, aligned to the canvas origin: 50 paints every
// other pixel in a checkerboard, 75 three of every four; the layers below show through.
QBrush dot_brush(const QColor& colour, int percent);

// Paints the game canvas from the model, every layer afresh in its order, but for the
// ending's frame, kept while the scene under it stands still. The fonts and the dot brushes
// are made once.
class GamePainter {
 public:
  GamePainter();

  // The scene of one tick (background to end screens) onto a cleared layer. Takes the
  // beam's look from `random` and drops a message whose time is over.
  void paint_scene(QPainter& painter, GameModel& model, const GameImages& images, RandomSource& random,
                   double now) const;
  // The pick-up texts, kept above the scene until their timers remove them.
  void paint_pickup_texts(QPainter& painter, const GameModel& model) const;

  // Where the ending's logo and its link text sit, for painting and for the pointer alike.
  QRect logo_rect(const GameImages& images) const;
  QRect contact_rect() const;

 private:
  void paint_background(QPainter& painter, const GameModel& model, const GameImages& images) const;
  void paint_beam(QPainter& painter, const GameModel& model, RandomSource& random) const;
  void paint_objects(QPainter& painter, const GameModel& model, const GameImages& images) const;
  void paint_boss(QPainter& painter, const Boss& boss, const GameImages& images) const;
  void paint_texts(QPainter& painter, GameModel& model, double now) const;
  // Everything of a tick but the ending's text being typed, in order from the background.
  void paint_layers(QPainter& painter, GameModel& model, const GameImages& images, RandomSource& random,
                    double now) const;
  void paint_end_screens(QPainter& painter, const GameModel& model, const GameImages& images) const;
  // After the clear: the kept frame with its live part painted afresh, then the typing.
  void paint_ending(QPainter& painter, GameModel& model, const GameImages& images, RandomSource& random,
                    double now) const;
  // The ending's stipple and headings for `score`, drawn once.
  const QImage& ending_backdrop(int score) const;
  // Centred on the point; each line of a text of several lines is centred on its own.
  void text(QPainter& painter, double x, double y, const QString& text, const QFont& font,
            const QColor& colour) const;

  // As text(), for a text that changes from call to call: drawn directly, never kept.
  void typed_text(QPainter& painter, double x, double y, const QString& text, const QFont& font,
                  const QColor& colour) const;

  static constexpr std::size_t TEXT_CACHE_LIMIT = 64;

  QFont font_symbol_;
  QFont font_message_;
  QFont font_overheat_;
  QFont font_game_over_;
  QFont font_score_;
  QFont font_english_;
  QFont font_japanese_;
  QFont font_contact_;
  QFont font_pickup_;
  QBrush blue_dots_;
  QBrush black_dots_;
  bool japanese_drawable_;  // without a CJK font the ending shows its English half only
  QRect contact_rect_;
  mutable std::unordered_map<QString, QImage> text_cache_;
  mutable QImage ending_backdrop_;
  mutable int backdrop_score_ = 0;

  // The ending's frame but for the text being typed, kept while the scene under it stands
  // still. `live` is the part that changes from tick to tick all the same (the firing beam).
  struct EndingFrameKey {
    int score = 0;
    int anim_state = 0;
    std::u32string english;  // as far as it is typed while it is kept in the frame
    std::u32string japanese;
    bool link = false;
    QRect live;
    std::size_t objects = 0;
    bool operator==(const EndingFrameKey&) const = default;
  };
  mutable QImage ending_frame_;
  mutable EndingFrameKey ending_frame_key_;
};

}  // namespace lumivane::blinkstorm
