// SPDX-License-Identifier: Apache-2.0
#include "imaging/qt_image.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumivane {

RgbaImage to_rgba(const QImage& image) {
  if (image.isNull()) return {};
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  RgbaImage result{argb.width(), argb.height(),
                   std::vector<std::uint32_t>(static_cast<std::size_t>(argb.width()) * argb.height())};
  for (int y = 0; y < argb.height(); ++y) {
    std::memcpy(&result.pixels[static_cast<std::size_t>(y) * argb.width()], argb.constScanLine(y),
                static_cast<std::size_t>(argb.width()) * sizeof(std::uint32_t));
  }
  return result;
}

QImage to_qimage(const RgbaImage& image) {
  if (image.empty()) return {};
  QImage result(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
  if (result.isNull()) return {};
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(result.scanLine(y), &image.pixels[static_cast<std::size_t>(y) * image.width],
                static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
  }
  return result;
}

QImage resize_picture(const QImage& picture, QSize size) {
  return to_qimage(resize_lanczos(to_rgba(picture), size.width(), size.height()));
}

}  // namespace lumivane
