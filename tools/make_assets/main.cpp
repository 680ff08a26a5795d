// SPDX-License-Identifier: Apache-2.0
// Draws the game's pictures, the logo and the program icon into a folder (default:
// ./assets). Deterministic: a fixed seed and no time stamps, so a rerun on the same
// fonts reproduces the files.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// A small fixed generator, so that the pictures do not depend on a library's distributions.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  double unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x1000000);
  }
  double range(double low, double high) { return low + (high - low) * unit(); }

 private:
  std::uint32_t state_;
};

QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QFont face(const char* family, int pixels, int weight = QFont::Bold) {
  QFont font;
  font.setFamilies({family, "Liberation Sans", "DejaVu Sans"});
  font.setPixelSize(pixels);
  font.setWeight(QFont::Weight(weight));
  return font;
}

void glow(QPainter& p, QPointF centre, double radius, QColor colour) {
  QRadialGradient g(centre, radius);
  g.setColorAt(0, colour);
  colour.setAlpha(0);
  g.setColorAt(1, colour);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(centre, radius, radius);
}

void star_field(QPainter& p, Dice& dice, int count, int w, int h, QColor tint) {
  for (int i = 0; i < count; ++i) {
    const QPointF at(dice.range(0, w), dice.range(0, h));
    const double size = dice.unit() < 0.9 ? dice.range(0.4, 1.2) : dice.range(1.2, 2.2);
    QColor colour = dice.unit() < 0.7 ? QColor(255, 255, 255) : tint;
    colour.setAlpha(int(dice.range(90, 255)));
    if (size > 1.5) glow(p, at, size * 4, QColor(colour.red(), colour.green(), colour.blue(), 60));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, size, size);
  }
}

// A lighting truss across the top with fixtures throwing soft cones downwards.
void truss_with_beams(QPainter& p, int w, int h, const std::vector<QColor>& colours, int beam_alpha) {
  const int count = int(colours.size());
  for (int i = 0; i < count; ++i) {
    const double x = w * (i + 0.5) / count;
    const double spread = 70 + 25 * (i % 3);
    const double lean = (i - (count - 1) / 2.0) * 18;
    QColor top = colours[std::size_t(i)];
    top.setAlpha(beam_alpha);
    QColor bottom = top;
    bottom.setAlpha(0);
    QLinearGradient g(x, 40, x + lean, h * 0.8);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPainterPath cone;
    cone.moveTo(x - 6, 40);
    cone.lineTo(x + 6, 40);
    cone.lineTo(x + lean + spread, h * 0.8);
    cone.lineTo(x + lean - spread, h * 0.8);
    cone.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(cone);
  }
  // Two chords and their zig-zag lacing.
  p.setPen(QPen(QColor(90, 95, 110), 3));
  p.drawLine(0, 18, w, 18);
  p.drawLine(0, 32, w, 32);
  p.setPen(QPen(QColor(70, 74, 88), 2));
  for (int x = 0; x < w; x += 24) {
    p.drawLine(x, 18, x + 12, 32);
    p.drawLine(x + 12, 32, x + 24, 18);
  }
  for (int i = 0; i < count; ++i) {
    const double x = w * (i + 0.5) / count;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 42, 52));
    p.drawRoundedRect(QRectF(x - 10, 30, 20, 16), 3, 3);
    glow(p, QPointF(x, 46), 12, colours[std::size_t(i)]);
  }
}

QImage background(bool boss) {
  const int w = 800, h = 860;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, boss ? QColor(34, 2, 6) : QColor(4, 6, 22));
  sky.setColorAt(0.55, boss ? QColor(18, 0, 4) : QColor(6, 8, 30));
  sky.setColorAt(1, boss ? QColor(6, 0, 0) : QColor(2, 2, 10));
  p.fillRect(image.rect(), sky);

  Dice dice(boss ? 1337u : 4242u);
  const std::vector<QColor> nebulae =
      boss ? std::vector<QColor>{QColor(150, 10, 30, 70), QColor(200, 80, 0, 45), QColor(90, 0, 60, 60)}
           : std::vector<QColor>{QColor(90, 30, 160, 55), QColor(0, 120, 150, 45), QColor(160, 20, 120, 35)};
  for (int i = 0; i < 9; ++i) {
    glow(p, QPointF(dice.range(0, w), dice.range(120, h)), dice.range(120, 260), nebulae[std::size_t(i % 3)]);
  }
  star_field(p, dice, 260, w, h, boss ? QColor(255, 150, 120) : QColor(150, 200, 255));

  if (boss) {
    // A stage floor in perspective, lit from above.
    p.setPen(QPen(QColor(120, 10, 20, 90), 1));
    for (int i = -10; i <= 10; ++i) p.drawLine(QPointF(400 + i * 12, 620), QPointF(400 + i * 90, h));
    for (double y = 620, step = 6; y < h; y += step, step *= 1.25) p.drawLine(QPointF(0, y), QPointF(w, y));
    truss_with_beams(p, w, h,
                     {QColor(255, 30, 30), QColor(255, 120, 0), QColor(255, 0, 80), QColor(255, 30, 30),
                      QColor(255, 120, 0), QColor(255, 0, 80)},
                     55);
  } else {
    truss_with_beams(p, w, h,
                     {QColor(0, 200, 255), QColor(180, 0, 255), QColor(0, 255, 140), QColor(255, 0, 170),
                      QColor(0, 140, 255)},
                     34);
  }
  return image;
}

QImage player() {
  QImage image = canvas(100, 80);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  glow(p, QPointF(50, 74), 16, QColor(255, 160, 40, 200));
  glow(p, QPointF(50, 72), 7, QColor(255, 255, 200, 255));
  QPainterPath wings;
  wings.moveTo(50, 22);
  wings.lineTo(96, 66);
  wings.lineTo(80, 70);
  wings.lineTo(50, 58);
  wings.lineTo(20, 70);
  wings.lineTo(4, 66);
  wings.closeSubpath();
  QLinearGradient wing_fill(0, 20, 0, 72);
  wing_fill.setColorAt(0, QColor(60, 220, 255));
  wing_fill.setColorAt(1, QColor(10, 70, 140));
  p.setPen(QPen(QColor(190, 250, 255), 2));
  p.setBrush(wing_fill);
  p.drawPath(wings);
  QPainterPath body;
  body.moveTo(50, 2);
  body.cubicTo(62, 20, 64, 50, 58, 70);
  body.lineTo(42, 70);
  body.cubicTo(36, 50, 38, 20, 50, 2);
  QLinearGradient body_fill(36, 0, 64, 0);
  body_fill.setColorAt(0, QColor(160, 170, 190));
  body_fill.setColorAt(0.5, QColor(250, 252, 255));
  body_fill.setColorAt(1, QColor(120, 130, 150));
  p.setPen(QPen(QColor(40, 60, 90), 1.5));
  p.setBrush(body_fill);
  p.drawPath(body);
  glow(p, QPointF(50, 30), 9, QColor(0, 255, 200, 230));
  p.setBrush(QColor(20, 40, 70));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(50, 30), 4, 7);
  // Wing-tip lamps in show colours.
  glow(p, QPointF(8, 64), 6, QColor(255, 0, 120));
  glow(p, QPointF(92, 64), 6, QColor(0, 255, 120));
  return image;
}

QImage enemy() {
  // A moving-head fixture gone rogue: yoke, head and one glaring lens.
  QImage image = canvas(96, 96);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 28), 2));
  p.setBrush(QColor(70, 74, 90));
  p.drawRoundedRect(QRectF(18, 6, 60, 12), 5, 5);
  p.drawRoundedRect(QRectF(10, 10, 12, 50), 5, 5);
  p.drawRoundedRect(QRectF(74, 10, 12, 50), 5, 5);
  QRadialGradient head(QPointF(40, 40), 40);
  head.setColorAt(0, QColor(120, 60, 160));
  head.setColorAt(1, QColor(40, 10, 60));
  p.setBrush(head);
  p.drawEllipse(QPointF(48, 52), 32, 32);
  glow(p, QPointF(48, 56), 26, QColor(255, 0, 160, 160));
  p.setBrush(QColor(255, 230, 250));
  p.setPen(QPen(QColor(255, 80, 200), 3));
  p.drawEllipse(QPointF(48, 56), 12, 12);
  p.setBrush(QColor(40, 0, 30));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(48, 58), 5, 6);
  // Little feet of cable.
  p.setPen(QPen(QColor(255, 60, 180), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(30, 80), QPointF(24, 92));
  p.drawLine(QPointF(66, 80), QPointF(72, 92));
  return image;
}

QImage bullet() {
  QImage image = canvas(12, 36);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 36);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(0.4, QColor(255, 240, 80));
  g.setColorAt(1, QColor(255, 120, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 0, 10, 36), 5, 5);
  p.setBrush(QColor(255, 255, 255));
  p.drawRoundedRect(QRectF(4, 2, 4, 16), 2, 2);
  return image;
}

QImage ufo() {
  QImage image = canvas(100, 50);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient dome(QPointF(50, 16), 22);
  dome.setColorAt(0, QColor(200, 255, 255, 230));
  dome.setColorAt(1, QColor(40, 140, 200, 200));
  p.setPen(QPen(QColor(220, 255, 255), 1.5));
  p.setBrush(dome);
  p.drawEllipse(QRectF(30, 4, 40, 30));
  QLinearGradient hull(0, 20, 0, 44);
  hull.setColorAt(0, QColor(220, 224, 235));
  hull.setColorAt(1, QColor(80, 84, 100));
  p.setPen(QPen(QColor(30, 30, 40), 1.5));
  p.setBrush(hull);
  p.drawEllipse(QRectF(2, 20, 96, 24));
  const QColor lamps[] = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 120, 255), QColor(255, 220, 0),
                          QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 120, 0)};
  for (int i = 0; i < 7; ++i) glow(p, QPointF(14 + i * 12, 33), 5, lamps[i]);
  return image;
}

QImage explosion() {
  QImage image = canvas(128, 128);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Dice dice(99);
  QPainterPath burst;
  const int points = 18;
  for (int i = 0; i <= points * 2; ++i) {
    const double angle = i * std::numbers::pi / points;
    const double r = (i % 2 == 0) ? dice.range(46, 62) : dice.range(22, 32);
    const QPointF at(64 + r * std::cos(angle), 64 + r * std::sin(angle));
    if (i == 0)
      burst.moveTo(at);
    else
      burst.lineTo(at);
  }
  QRadialGradient fire(QPointF(64, 64), 62);
  fire.setColorAt(0, QColor(255, 255, 230));
  fire.setColorAt(0.3, QColor(255, 230, 60));
  fire.setColorAt(0.7, QColor(255, 110, 0, 230));
  fire.setColorAt(1, QColor(200, 20, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(fire);
  p.drawPath(burst);
  glow(p, QPointF(64, 64), 30, QColor(255, 255, 255, 220));
  return image;
}

QImage boss() {
  // A fixture controller turned monster: a console body, a wall of LED pixels, one lens.
  QImage image = canvas(300, 220);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  body.addRoundedRect(QRectF(10, 30, 280, 170), 40, 40);
  QLinearGradient metal(0, 30, 0, 200);
  metal.setColorAt(0, QColor(110, 40, 150));
  metal.setColorAt(0.5, QColor(60, 15, 90));
  metal.setColorAt(1, QColor(25, 5, 40));
  p.setPen(QPen(QColor(230, 180, 255), 3));
  p.setBrush(metal);
  p.drawPath(body);
  // Horns: two antenna masts with strobes.
  p.setPen(QPen(QColor(160, 160, 180), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(70, 34), QPointF(44, 6));
  p.drawLine(QPointF(230, 34), QPointF(256, 6));
  glow(p, QPointF(44, 6), 9, QColor(255, 255, 255));
  glow(p, QPointF(256, 6), 9, QColor(255, 255, 255));
  // The LED wall.
  Dice dice(7);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 12; ++col) {
      const QColor colour = QColor::fromHsv((col * 30 + row * 40) % 360, 255, 255);
      const QPointF at(44 + col * 19.5, 50 + row * 14);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(10, 0, 20));
      p.drawRect(QRectF(at.x() - 7, at.y() - 5, 14, 10));
      if (dice.unit() < 0.85) glow(p, at, 7, colour);
    }
  }
  // The eye.
  glow(p, QPointF(150, 138), 60, QColor(255, 40, 40, 140));
  p.setPen(QPen(QColor(40, 0, 0), 4));
  p.setBrush(QColor(255, 240, 220));
  p.drawEllipse(QPointF(150, 138), 38, 30);
  QRadialGradient iris(QPointF(150, 138), 22);
  iris.setColorAt(0, QColor(255, 220, 0));
  iris.setColorAt(0.6, QColor(255, 60, 0));
  iris.setColorAt(1, QColor(120, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(iris);
  p.drawEllipse(QPointF(150, 138), 22, 22);
  p.setBrush(QColor(0, 0, 0));
  p.drawEllipse(QPointF(150, 138), 7, 14);
  // Fader teeth along the jaw.
  for (int i = 0; i < 10; ++i) {
    const double x = 52 + i * 21.5;
    p.setBrush(QColor(30, 30, 36));
    p.drawRect(QRectF(x - 3, 176, 6, 18));
    p.setBrush(QColor(240, 240, 250));
    p.drawRoundedRect(QRectF(x - 7, 176 + (i * 7) % 12, 14, 7), 2, 2);
  }
  return image;
}

QImage item_badge(QColor rim, const std::function<void(QPainter&)>& symbol) {
  QImage image = canvas(60, 60);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  glow(p, QPointF(30, 30), 30, QColor(rim.red(), rim.green(), rim.blue(), 150));
  p.setPen(QPen(rim, 3));
  p.setBrush(QColor(15, 15, 30, 230));
  p.drawEllipse(QPointF(30, 30), 22, 22);
  symbol(p);
  return image;
}

QImage heart() {
  return item_badge(QColor(255, 60, 90), [](QPainter& p) {
    QPainterPath shape;
    shape.moveTo(30, 44);
    shape.cubicTo(8, 30, 16, 12, 30, 22);
    shape.cubicTo(44, 12, 52, 30, 30, 44);
    p.setPen(QPen(QColor(255, 200, 210), 1.5));
    p.setBrush(QColor(255, 40, 70));
    p.drawPath(shape);
  });
}

QImage power() {
  return item_badge(QColor(0, 230, 255), [](QPainter& p) {
    const QPointF bolt[] = {{34, 10}, {20, 32}, {29, 32}, {24, 50}, {40, 26}, {31, 26}, {36, 10}};
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.setBrush(QColor(255, 240, 60));
    p.drawPolygon(bolt, 7);
  });
}

QImage beam_item() {
  return item_badge(QColor(255, 0, 136), [](QPainter& p) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
      const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
      const double r = (i % 2 == 0) ? 16 : 7;
      const QPointF at(30 + r * std::cos(angle), 30 + r * std::sin(angle));
      if (i == 0)
        star.moveTo(at);
      else
        star.lineTo(at);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.setBrush(QColor(255, 120, 220));
    p.drawPath(star);
  });
}

QImage logo() {
  const int w = 520, h = 130;
  QImage image = canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient panel(0, 0, w, h);
  panel.setColorAt(0, QColor(16, 14, 34));
  panel.setColorAt(1, QColor(6, 6, 14));
  QLinearGradient rim(0, 0, w, 0);
  rim.setColorAt(0, QColor(0, 220, 255));
  rim.setColorAt(0.5, QColor(190, 0, 255));
  rim.setColorAt(1, QColor(255, 0, 140));
  p.setPen(QPen(QBrush(rim), 4));
  p.setBrush(panel);
  p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 22, 22);
  // A spotlight in the corner throwing its beam across the name.
  QLinearGradient cone(40, 20, 220, 120);
  cone.setColorAt(0, QColor(255, 255, 255, 70));
  cone.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath beam;
  beam.moveTo(38, 24);
  beam.lineTo(50, 20);
  beam.lineTo(260, 122);
  beam.lineTo(120, 122);
  beam.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(cone);
  p.drawPath(beam);
  glow(p, QPointF(44, 24), 14, QColor(255, 255, 255, 230));

  QLinearGradient letters(0, 18, 0, 78);
  letters.setColorAt(0, QColor(255, 255, 255));
  letters.setColorAt(1, QColor(140, 220, 255));
  p.setFont(face("DejaVu Sans", 46, QFont::Black));
  p.setPen(QPen(QBrush(letters), 1));
  p.drawText(QRectF(0, 8, w, 76), Qt::AlignCenter, "VELLORA WORKS");
  p.setFont(face("DejaVu Sans", 30, QFont::DemiBold));
  p.setPen(QColor(255, 90, 200));
  p.drawText(QRectF(0, 76, w, 44), Qt::AlignCenter, "Lumivane");
  return image;
}

QImage icon(int size) {
  QImage image = canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  QLinearGradient panel(0, 0, 0, 256);
  panel.setColorAt(0, QColor(24, 20, 56));
  panel.setColorAt(1, QColor(6, 6, 18));
  p.setPen(QPen(QColor(0, 220, 255), 10));
  p.setBrush(panel);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
  QLinearGradient cone(128, 40, 128, 230);
  cone.setColorAt(0, QColor(255, 255, 255, 220));
  cone.setColorAt(1, QColor(255, 0, 170, 40));
  QPainterPath beam;
  beam.moveTo(108, 52);
  beam.lineTo(148, 52);
  beam.lineTo(212, 228);
  beam.lineTo(44, 228);
  beam.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(cone);
  p.drawPath(beam);
  p.setBrush(QColor(200, 205, 220));
  p.drawRoundedRect(QRectF(92, 26, 72, 34), 10, 10);
  const QColor dots[] = {QColor(255, 40, 40), QColor(40, 255, 80), QColor(40, 120, 255)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(dots[i]);
    p.drawEllipse(QPointF(88 + i * 40, 196), 16, 16);
  }
  return image;
}

QByteArray png_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An ICO container with one PNG-compressed entry per size, largest last.
bool write_ico(const QString& path, const std::vector<int>& sizes) {
  std::vector<QByteArray> entries;
  for (const int size : sizes) entries.push_back(png_bytes(icon(size)));
  QByteArray file;
  const auto u16 = [&file](std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    file.append(b, 2);
  };
  const auto u32 = [&file](std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    file.append(b, 4);
  };
  u16(0);  // reserved
  u16(1);  // type: icon
  u16(std::uint16_t(sizes.size()));
  std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const char edge = char(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
    file.append(edge);
    file.append(edge);
    file.append(char(0));  // no palette
    file.append(char(0));
    u16(1);   // colour planes
    u16(32);  // bits per pixel
    u32(std::uint32_t(entries[i].size()));
    u32(offset);
    offset += std::uint32_t(entries[i].size());
  }
  for (const QByteArray& entry : entries) file.append(entry);
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

bool save(const QImage& image, const QDir& dir, const char* name) {
  const bool ok = image.save(dir.filePath(name), "PNG");
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", name, image.width(), image.height());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets"));
  if (!QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(dir.path()));
    return 1;
  }
  bool ok = true;
  ok &= save(background(false), dir, "game_bg.png");
  ok &= save(background(true), dir, "game_bg_boss.png");
  ok &= save(player(), dir, "game_player.png");
  ok &= save(enemy(), dir, "game_enemy.png");
  ok &= save(bullet(), dir, "game_bullet.png");
  ok &= save(ufo(), dir, "game_ufo.png");
  ok &= save(explosion(), dir, "game_explosion.png");
  ok &= save(boss(), dir, "game_boss.png");
  ok &= save(heart(), dir, "game_heart.png");
  ok &= save(power(), dir, "game_power.png");
  ok &= save(beam_item(), dir, "game_beam.png");
  ok &= save(logo(), dir, "logo.png");

  const QString ico = dir.filePath("icon.ico");
  const bool ico_ok = write_ico(ico, {16, 32, 48, 256});
  QImageReader check(ico);
  std::printf("%s icon.ico (%d sizes readable)\n", ico_ok ? "wrote" : "FAILED", check.imageCount());
  ok &= ico_ok && check.imageCount() == 4;
  return ok ? 0 : 1;
}
