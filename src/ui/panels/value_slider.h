// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>
#include <functional>

class QSlider;

namespace lumivane {

// A horizontal slider in whole steps that shows its value above the handle.
class ValueSlider : public QWidget {
 public:
  ValueSlider(int minimum, int maximum, int value, QWidget* parent);

  std::function<void(int)> on_change;

  QSlider* slider() const { return slider_; }
  int value() const;
  void set_value(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSlider* slider_;
};

}  // namespace lumivane
