// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <array>
#include <vector>

#include "display/wave_strips.h"

class QCheckBox;
class QLabel;

namespace lumivane {

class SpinField;
class WaveCanvas;
struct MonitorSettings;

// "3. Dimmer Pulse (10 Channels Stacked)": the Start Channel, the High Speed switch and
// ten stacked strips, each a number label beside its waveform canvas.
class WaveSection : public QGroupBox {
 public:
  WaveSection(MonitorSettings& settings, QWidget* parent);

  SpinField* spin_start = nullptr;
  QCheckBox* check_high_speed = nullptr;
  std::array<QLabel*, WAVE_STRIPS> wave_labels{};
  std::array<WaveCanvas*, WAVE_STRIPS> wave_canvases{};
};

}  // namespace lumivane
