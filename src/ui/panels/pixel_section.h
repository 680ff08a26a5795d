// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumivane {

class PixelCanvas;
struct MonitorSettings;

// "2. Pixel Grid (First 170 Pixels)": the target label, the highlight switch, the colour
// order and the 170 pixel squares.
class PixelSection : public QGroupBox {
 public:
  static inline const QString INITIAL_TARGET = "Target: ArtNet [0:0:0]";

  PixelSection(MonitorSettings& settings, QWidget* parent);

  QLabel* lbl_target = nullptr;
  QCheckBox* check_highlight = nullptr;
  // Its text is the colour order the refresh and the pixel read-out use.
  QComboBox* combo_color = nullptr;
  PixelCanvas* cv_pix = nullptr;
  // Opens the universe viewer on the target universe; a child of cv_pix.
  QPushButton* btn_view = nullptr;
};

}  // namespace lumivane
