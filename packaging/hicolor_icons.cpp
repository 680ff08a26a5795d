// SPDX-License-Identifier: Apache-2.0
// Writes the program icon into a freedesktop hicolor tree at the requested sizes:
//   hicolor_icons <icon.ico> <output root> <icon name> <size>...
// gives <output root>/<size>x<size>/apps/<icon name>.png for each size.
// Each size comes from the smallest picture in the ICO that is at least that large, so
// the hand-drawn small entries are kept as they are and only the gaps are scaled down.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int edge(const QImage& image) { return std::min(image.width(), image.height()); }

// Every picture in the file, smallest first.
std::vector<QImage> read_entries(const QString& path) {
  std::vector<QImage> entries;
  QImageReader reader(path);
  const int count = std::max(reader.imageCount(), 1);
  for (int index = 0; index < count; ++index) {
    if (index > 0 && !reader.jumpToImage(index)) break;
    QImage entry = reader.read();
    if (!entry.isNull()) entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QImage& a, const QImage& b) { return edge(a) < edge(b); });
  return entries;
}

QImage icon_of_size(const std::vector<QImage>& entries, int size) {
  const auto covering =
      std::find_if(entries.begin(), entries.end(), [size](const QImage& e) { return edge(e) >= size; });
  const QImage& source = covering != entries.end() ? *covering : entries.back();
  const QImage scaled = source.size() == QSize(size, size)
                            ? source
                            : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // The theme wants square icons: a picture of another shape is centred on a clear square.
  QImage square(size, size, QImage::Format_ARGB32);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  return square;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 5) {
    std::fputs("usage: hicolor_icons <icon.ico> <output root> <icon name> <size>...\n", stderr);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);

  const std::vector<QImage> entries = read_entries(QString::fromLocal8Bit(argv[1]));
  if (entries.empty()) {
    std::fprintf(stderr, "hicolor_icons: no picture could be read from %s\n", argv[1]);
    return 1;
  }
  for (int arg = 4; arg < argc; ++arg) {
    const int size = QString::fromLocal8Bit(argv[arg]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "hicolor_icons: not a size: %s\n", argv[arg]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString target = QStringLiteral("%1/%2.png").arg(folder, name);
    if (!QDir().mkpath(folder) || !icon_of_size(entries, size).save(target, "PNG")) {
      std::fprintf(stderr, "hicolor_icons: cannot write %s\n", qPrintable(target));
      return 1;
    }
  }
  return 0;
}
