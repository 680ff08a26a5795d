// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QSize>

#include "imaging/image_ops.h"

namespace lumivane {

// Between Qt's pictures and the plain ones the resizing works on; null and empty stand for
// each other.
RgbaImage to_rgba(const QImage& image);
QImage to_qimage(const RgbaImage& image);

// The picture resized to exactly `size` through resize_lanczos, which keeps lettering and
// outlines sharper than Qt's smooth scaling; null when the picture or the size is.
QImage resize_picture(const QImage& picture, QSize size);

}  // namespace lumivane
