// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QString>
#include <cmath>

#include "blinkstorm/game_colours.h"
#include "blinkstorm/game_fonts.h"
#include "blinkstorm/game_look.h"
#include "blinkstorm/game_texts.h"

namespace lumivane::blinkstorm {

namespace {

// Qt's colours for the game's (game_colours.h), made once.
const QColor Q_BLACK(BLACK);
const QColor Q_WHITE(WHITE);
const QColor Q_SLIDE_BLOCK(SLIDE_BLOCK);
const QColor Q_STAR_COLOURS[] = {QColor(STAR_COLOURS[0]), QColor(STAR_COLOURS[1]), QColor(STAR_COLOURS[2])};
const QColor Q_GREEN(GREEN);
const QColor Q_ORANGE(ORANGE);
const QColor Q_YELLOW(YELLOW);
const QColor Q_RED(RED);
const QColor Q_PURPLE(PURPLE);
const QColor Q_MAGENTA(MAGENTA);
const QColor Q_CYAN(CYAN);
const QColor Q_GOLD(GOLD);
const QColor Q_BLUE(BLUE);
const QColor Q_PALE_GREEN(PALE_GREEN);
const QColor Q_PINK(PINK);

constexpr QPoint LOGO_CENTRE{400, 680};
constexpr QPoint CONTACT_CENTRE{400, 720};
const QString CONTACT_TEXT = QStringLiteral("Click to Contact");

// All the firing beam may paint: its dotted edge is the widest of its three layers.
QRect beam_strip(const GameModel& model) { return QRect(model.player_x + 25 - 20, 0, 40, model.player_y); }

// Tk-style shapes: (x1, y1)-(x2, y2) corners, a 1 px outline unless none is asked for.
void set_shape_look(QPainter& p, const QColor& fill, const QColor* outline, int outline_width) {
  p.setBrush(fill);
  if (outline) {
    p.setPen(QPen(*outline, outline_width));
  } else {
    p.setPen(Qt::NoPen);
  }
}

void rectangle(QPainter& p, double x1, double y1, double x2, double y2, const QColor& fill,
               const QColor* outline = &Q_BLACK, int outline_width = 1) {
  set_shape_look(p, fill, outline, outline_width);
  p.drawRect(QRectF(x1, y1, x2 - x1, y2 - y1));
}

void oval(QPainter& p, double x1, double y1, double x2, double y2, const QColor& fill,
          const QColor* outline = &Q_BLACK, int outline_width = 1) {
  set_shape_look(p, fill, outline, outline_width);
  p.drawEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
}

void image_at(QPainter& p, double x, double y, const QImage& image) {
  p.drawImage(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), image);
}

void image_centred(QPainter& p, double x, double y, const QImage& image) {
  image_at(p, x - image.width() / 2.0, y - image.height() / 2.0, image);
}

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QColor to_qcolor(std::string_view colour) {
  const auto rgb = colour_value(colour);
  if (!rgb) return Q_BLACK;
  return QColor(rgb->r, rgb->g, rgb->b);
}

QBrush dot_brush(const QColor& colour, int percent) {
  // The 75 % tile leaves one pixel in four, staggered from row to row so that the holes
  // form no columns: rows "X.XX" and "XXX.".
  QImage tile(4, 2, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool painted = percent >= 75 ? x != (y == 0 ? 1 : 3) : (x + y) % 2 == 0;
      if (painted) tile.setPixelColor(x, y, colour);
    }
  }
  return QBrush(tile);
}

GamePainter::GamePainter()
    : font_symbol_(canvas_font(Face::Arial, 20, true)),
      font_message_(canvas_font(Face::Arial, 50, true)),
      font_overheat_(canvas_font(Face::Arial, 10, true)),
      font_game_over_(canvas_font(Face::Arial, 60, true)),
      font_score_(canvas_font(Face::Arial, 30)),
      font_english_(canvas_font(Face::Arial, 18, true)),
      font_japanese_(canvas_font(Face::Arial, 16, true)),
      font_contact_(canvas_font(Face::Arial, 10, false, true)),
      font_pickup_(canvas_font(Face::Arial, 14, true)),
      blue_dots_(dot_brush(Q_BLUE, 50)),
      black_dots_(dot_brush(Q_BLACK, 75)),
      japanese_drawable_(draws_every(font_japanese_, ENDING_JP)) {
  QRect bounds = QFontMetrics(font_contact_).boundingRect(CONTACT_TEXT);
  bounds.moveCenter(CONTACT_CENTRE);
  contact_rect_ = bounds;
}

QRect GamePainter::logo_rect(const GameImages& images) const {
  if (images.img_logo.isNull()) return {};
  QRect rect(QPoint(0, 0), images.img_logo.size());
  rect.moveTo(LOGO_CENTRE.x() - rect.width() / 2, LOGO_CENTRE.y() - rect.height() / 2);
  return rect;
}

QRect GamePainter::contact_rect() const { return contact_rect_; }

void GamePainter::text(QPainter& p, double x, double y, const QString& text, const QFont& font,
                       const QColor& colour) const {
  // Type above 64 px is drawn as outlines on every call, which costs a millisecond per
  // message at 50 points; a finished text is kept as a picture and only copied.
  const QString key = text + QChar(0x1F) + font.key() + QChar(0x1F) + colour.name(QColor::HexArgb);
  auto cached = text_cache_.find(key);
  if (cached == text_cache_.end()) {
    if (text_cache_.size() >= TEXT_CACHE_LIMIT) text_cache_.clear();
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 4000, 2000), Qt::AlignCenter, text);
    QImage sprite(bounds.size() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
      QPainter painter(&sprite);
      painter.setFont(font);
      painter.setPen(colour);
      painter.drawText(QRect(QPoint(2, 2), bounds.size()), Qt::AlignCenter, text);
    }
    cached = text_cache_.emplace(key, std::move(sprite)).first;
  }
  const QImage& sprite = cached->second;
  p.drawImage(QPoint(static_cast<int>(std::lround(x - sprite.width() / 2.0)),
                     static_cast<int>(std::lround(y - sprite.height() / 2.0))),
              sprite);
}

void GamePainter::typed_text(QPainter& p, double x, double y, const QString& text, const QFont& font,
                             const QColor& colour) const {
  // Longer by a character at almost every tick: kept as a picture it would be used once and
  // push the lasting texts out of the cache. Placed as text() places its pictures.
  const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 4000, 2000), Qt::AlignCenter, text);
  const QPoint corner(static_cast<int>(std::lround(x - (bounds.width() + 4) / 2.0)) + 2,
                      static_cast<int>(std::lround(y - (bounds.height() + 4) / 2.0)) + 2);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QRect(corner, bounds.size()), Qt::AlignCenter, text);
}

void GamePainter::paint_scene(QPainter& painter, GameModel& model, const GameImages& images,
                              RandomSource& random, double now) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (model.game_clear) {
    paint_ending(painter, model, images, random, now);
    return;
  }
  ending_frame_ = QImage();
  paint_layers(painter, model, images, random, now);
}

void GamePainter::paint_layers(QPainter& painter, GameModel& model, const GameImages& images,
                               RandomSource& random, double now) const {
  paint_background(painter, model, images);
  if (model.beam_active) paint_beam(painter, model, random);
  paint_objects(painter, model, images);
  paint_texts(painter, model, now);
  paint_end_screens(painter, model, images);
}

void GamePainter::paint_ending(QPainter& p, GameModel& model, const GameImages& images, RandomSource& random,
                               double now) const {
  // Drawn afresh at every tick, the scene, the stipple and the texts made a tick of the ending
  // cost more than a tick of play. After the clear the scene stands still but for the firing
  // beam's look, so the frame is kept and only the beam's strip is painted again, in the
  // same order, so that every pixel comes out as a full paint would make it. A message or
  // the overheat countdown still changing means a full paint. Texts are drawn, never pasted
  // as pictures: over the scene the font engine blends their edges differently.
  const EndingAnimation& ending = model.ending;
  const bool still = !model.current_message(now) && !model.overheat_remaining(now);
  const EndingFrameKey key{model.score, ending.anim_state,
                           ending.anim_state >= ANIM_JAPANESE ? ending.anim_en_disp : std::u32string(),
                           ending.anim_state >= ANIM_DONE ? ending.anim_jp_disp : std::u32string(),
                           model.ending_link_shown(), model.beam_active ? beam_strip(model) : QRect(),
                           // Only a timer could still add to the scene (a wave due): a guard.
                           model.enemies.size() + model.explosions.size() + model.items.size() +
                               model.bullets.size() + model.enemy_bullets.size() + (model.boss ? 1 : 0) +
                               (model.ufo ? 1 : 0)};
  if (!still) {
    ending_frame_ = QImage();
    paint_layers(p, model, images, random, now);
  } else if (ending_frame_.isNull() || !(key == ending_frame_key_)) {
    ending_frame_ = QImage(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
    ending_frame_.fill(Qt::transparent);
    {
      QPainter frame(&ending_frame_);
      frame.setRenderHint(QPainter::Antialiasing, false);
      paint_layers(frame, model, images, random, now);
    }
    ending_frame_key_ = key;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), ending_frame_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), ending_frame_);
    if (!key.live.isEmpty()) {
      p.fillRect(key.live, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.save();
      p.setClipRect(key.live);
      paint_layers(p, model, images, random, now);
      p.restore();
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The text being typed grows by a character every few ticks: always drawn over the frame.
  if (ending.anim_state < ANIM_JAPANESE) {
    typed_text(p, 400, 380, QString::fromStdU32String(ending.anim_en_disp), font_english_, Q_PALE_GREEN);
  }
  if (ending.anim_state < ANIM_DONE && japanese_drawable_) {
    typed_text(p, 400, 520, QString::fromStdU32String(ending.anim_jp_disp), font_japanese_, Q_WHITE);
  }
}

void GamePainter::paint_background(QPainter& p, const GameModel& model, const GameImages& images) const {
  const auto picture = [&images](BgImage which) -> const QImage* {
    switch (which) {
      case BgImage::normal:
        return images.img_bg_normal.isNull() ? nullptr : &images.img_bg_normal;
      case BgImage::boss:
        return images.img_bg_boss.isNull() ? nullptr : &images.img_bg_boss;
      case BgImage::empty:
        break;
    }
    return nullptr;
  };

  if (model.bg_transition) {
    // The old background moves down out of the canvas while the new one follows it.
    const int y = model.bg_slide_y;
    if (const QImage* current = picture(model.current_bg_img)) {
      image_at(p, 0, y, *current);
    } else {
      rectangle(p, 0, y, WIDTH, CANVAS_H + y, Q_SLIDE_BLOCK);
    }
    if (const QImage* next = picture(model.next_bg_img)) {
      image_at(p, 0, y - CANVAS_H, *next);
    } else {
      rectangle(p, 0, y - CANVAS_H, WIDTH, y, Q_SLIDE_BLOCK);
    }
  } else if (const QImage* current = picture(model.current_bg_img)) {
    image_at(p, 0, 0, *current);
  } else if (model.is_boss_stage) {
    rectangle(p, 0, 0, WIDTH, CANVAS_H, Q_SLIDE_BLOCK);
  } else {
    for (const Star& star : model.stars) {
      const QColor& colour = Q_STAR_COLOURS[std::clamp(star.s, 1, 3) - 1];
      if (star.s < 3) {
        p.fillRect(star.x, star.y, star.s, star.s, colour);
      } else {
        oval(p, star.x, star.y, star.x + star.s, star.y + star.s, colour, nullptr);
      }
    }
  }
}

void GamePainter::paint_beam(QPainter& p, const GameModel& model, RandomSource& random) const {
  const BeamLook look = pick_beam_look(random);
  const int bx = model.player_x + 25;
  const int bottom = model.player_y;
  p.fillRect(QRect(bx - 15, 0, 30, bottom), to_qcolor(look.outer_color));
  p.fillRect(QRect(bx - 8, 0, 16, bottom), Q_WHITE);
  if (look.dotted_line) p.fillRect(beam_strip(model), blue_dots_);
}

void GamePainter::paint_objects(QPainter& p, const GameModel& model, const GameImages& images) const {
  const int px = model.player_x;
  const int py = model.player_y;
  if (!images.img_player.isNull()) {
    image_at(p, px, py, images.img_player);
  } else {
    const QPointF ship[] = {
        {px + 25.0, static_cast<double>(py)}, {static_cast<double>(px), py + 40.0}, {px + 50.0, py + 40.0}};
    p.setPen(Qt::NoPen);
    p.setBrush(Q_GREEN);
    p.drawPolygon(ship, 3);
  }

  for (const Explosion& explosion : model.explosions) {
    if (!images.img_explosion.isNull()) {
      image_centred(p, explosion.x, explosion.y, images.img_explosion);
    } else {
      oval(p, explosion.x - 20, explosion.y - 20, explosion.x + 20, explosion.y + 20, Q_ORANGE, &Q_YELLOW, 2);
    }
  }

  for (const Item& item : model.items) {
    const QImage* picture = nullptr;
    QString symbol;
    const QColor* colour = nullptr;
    switch (item.type) {
      case ItemType::heart:
        picture = &images.img_heart;
        symbol = QStringLiteral("\u2665");
        colour = &Q_MAGENTA;
        break;
      case ItemType::power:
        picture = &images.img_power;
        symbol = QStringLiteral("\u26A1");
        colour = &Q_CYAN;
        break;
      case ItemType::beam:
        picture = &images.img_beam_item;
        symbol = QStringLiteral("\u2605");
        colour = &Q_PINK;
        break;
    }
    if (!picture->isNull()) {
      image_centred(p, item.x, item.y, *picture);
    } else {
      text(p, item.x, item.y, symbol, font_symbol_, *colour);
    }
  }

  if (model.boss) paint_boss(p, *model.boss, images);

  for (const Enemy& enemy : model.enemies) {
    if (!images.img_enemy.isNull()) {
      image_at(p, enemy.x, enemy.y, images.img_enemy);
    } else {
      // On whole pixels, as the picture is: at half-pixel places the circle's edge would
      // step by a pixel from tick to tick.
      const double x = static_cast<double>(std::lround(enemy.x));
      oval(p, x, enemy.y, x + ENEMY_SIZE, enemy.y + ENEMY_SIZE, Q_RED);
    }
  }

  if (model.ufo) {
    const Ufo& ufo = *model.ufo;
    if (!images.img_ufo.isNull()) {
      image_at(p, ufo.x, ufo.y, images.img_ufo);
    } else {
      oval(p, ufo.x, ufo.y, ufo.x + UFO_W, ufo.y + UFO_H, Q_MAGENTA, &Q_WHITE);
    }
  }

  for (const Bullet& shot : model.bullets) {
    if (!images.img_bullet.isNull()) {
      image_at(p, shot.x, shot.y, images.img_bullet);
    } else {
      rectangle(p, shot.x, shot.y, shot.x + 4, shot.y + 12, Q_YELLOW);
    }
  }

  p.setPen(QPen(Q_WHITE, 1));
  p.setBrush(Q_CYAN);
  for (const EnemyBullet& shot : model.enemy_bullets) {
    p.drawEllipse(QRectF(shot.x - 5, shot.y - 5, 10, 10));
  }
}

void GamePainter::paint_boss(QPainter& p, const Boss& boss, const GameImages& images) const {
  const double cx = boss.x + boss.w / 2.0;
  const double cy = boss.y + boss.h / 2.0;
  if (images.boss_rotations.size() == static_cast<std::size_t>(BOSS_FRAMES)) {
    image_centred(p, cx, cy, images.boss_rotations[static_cast<std::size_t>(boss_frame_index(boss.angle))]);
  } else {
    rectangle(p, boss.x, boss.y, boss.x + boss.w, boss.y + boss.h, Q_PURPLE, &Q_WHITE);
  }
  const double ratio = health_ratio(boss.hp, boss.max_hp);
  rectangle(p, boss.x, boss.y - 15, boss.x + boss.w, boss.y - 5, Q_RED);
  rectangle(p, boss.x, boss.y - 15, boss.x + boss.w * ratio, boss.y - 5, Q_GREEN);
}

void GamePainter::paint_texts(QPainter& p, GameModel& model, double now) const {
  if (const MessageData* message = model.current_message(now)) {
    // Centred on the window's height, not the canvas's: 20 px below the canvas middle.
    text(p, WIDTH / 2.0, HEIGHT / 2.0, qtext(message->text), font_message_, to_qcolor(message->color));
  }
  if (const auto remain = model.overheat_remaining(now)) {
    text(p, model.player_x + 25, model.player_y - 20, qtext(overheat_text(*remain)), font_overheat_, Q_RED);
  }
}

void GamePainter::paint_end_screens(QPainter& p, const GameModel& model, const GameImages& images) const {
  const auto overlay = [&p, this] {
    p.setPen(QPen(Q_BLACK, 1));
    p.setBrush(black_dots_);
    p.drawRect(QRect(0, 0, WIDTH, CANVAS_H));
  };
  if (model.game_over) {
    overlay();
    text(p, WIDTH / 2.0, HEIGHT / 2.0 - 50, QStringLiteral("GAME OVER"), font_game_over_, Q_RED);
    text(p, WIDTH / 2.0, HEIGHT / 2.0 + 50, qtext(final_score_text(model.score)), font_score_, Q_WHITE);
  }
  if (model.game_clear) {
    // The texts typed out in full; the one being typed is paint_ending's.
    const EndingAnimation& ending = model.ending;
    p.drawImage(QPoint(0, 0), ending_backdrop(model.score));
    if (ending.anim_state >= ANIM_JAPANESE) {
      typed_text(p, 400, 380, QString::fromStdU32String(ending.anim_en_disp), font_english_, Q_PALE_GREEN);
    }
    if (ending.anim_state >= ANIM_DONE && japanese_drawable_) {
      typed_text(p, 400, 520, QString::fromStdU32String(ending.anim_jp_disp), font_japanese_, Q_WHITE);
    }
    if (model.ending_link_shown() && !images.img_logo.isNull()) {
      p.drawImage(logo_rect(images).topLeft(), images.img_logo);
      p.setFont(font_contact_);
      p.setPen(Q_CYAN);
      p.drawText(contact_rect_, Qt::AlignCenter, CONTACT_TEXT);
    }
  }
}

const QImage& GamePainter::ending_backdrop(int score) const {
  // The stipple over the whole canvas and the two headings do not change while the ending
  // types its texts; drawn afresh at every tick they made it cost more than a tick of play.
  if (backdrop_score_ != score || ending_backdrop_.isNull()) {
    ending_backdrop_ = QImage(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
    ending_backdrop_.fill(Qt::transparent);
    QPainter p(&ending_backdrop_);
    p.setPen(QPen(Q_BLACK, 1));
    p.setBrush(black_dots_);
    p.drawRect(QRect(0, 0, WIDTH, CANVAS_H));
    text(p, 400, 180, QStringLiteral("MISSION COMPLETE!"), font_message_, Q_GOLD);
    text(p, 400, 260, qtext(total_score_text(score)), font_score_, Q_WHITE);
    backdrop_score_ = score;
  }
  return ending_backdrop_;
}

void GamePainter::paint_pickup_texts(QPainter& p, const GameModel& model) const {
  for (const PickupText& pickup : model.pickup_texts) {
    text(p, pickup.x, pickup.y, qtext(pickup.text), font_pickup_, to_qcolor(pickup.color));
  }
}

}  // namespace lumivane::blinkstorm
