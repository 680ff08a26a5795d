// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <QString>
#include <cstdint>

#include "monitor/monitor_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumivane {

class ElidedLabel;
class PixelCanvas;

// "2. Pixel Grid (First 170 Pixels)": the target label, the highlight switch, the colour
// order and the 170 pixel squares.
class PixelSection : public QGroupBox {
 public:

  PixelSection(MonitorSettings& settings, QWidget* parent);

  // "Target: Art-Net [Net:1 Sub:0 Uni:0]" or "Target: sACN [Universe 0]"; the Net as typed.
  static QString target_text(Protocol protocol, std::int64_t net, std::int64_t sub, std::int64_t uni);
  // Shows `text` in the target label, elided to the room its row leaves, with the whole
  // text in its tooltip: neither the row nor the window ever widens with the address.
  void show_target(const QString& text);

  ElidedLabel* lbl_target = nullptr;
  QCheckBox* check_highlight = nullptr;
  // Its text is the colour order the refresh and the pixel read-out use.
  QComboBox* combo_color = nullptr;
  PixelCanvas* cv_pix = nullptr;
  // Opens the universe viewer on the target universe; a child of cv_pix.
  QPushButton* btn_view = nullptr;
};

}  // namespace lumivane
