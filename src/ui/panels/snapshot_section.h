// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>
#include <functional>
#include <optional>
#include <string>

#include "core/spin_value.h"
#include "monitor/snapshot.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lumivane {

class ElidedLabel;
class LumivaneEngine;
class SpinField;

// "7. Snapshot and Hold (sACN)": takes the levels of the shown universe, of typed universes
// or of every live one, and holds them on the network as an sACN source at a chosen
// priority until released. Input that names no universe to hold, or a priority outside
// 1-200, is refused with a message in the section and the System Log, and nothing is sent.
class SnapshotSection : public QGroupBox {
 public:
  // `chosen_address` is the "My IP:" address the hold sends from.
  SnapshotSection(LumivaneEngine& engine, std::function<std::string()> chosen_address,
                  std::function<void(const std::string&)> log, QWidget* parent);

  void take_snapshot();
  // Holds the snapshot, or releases the hold under way.
  void toggle_hold();
  // Follows the hold: its state, how its universes compare, its end by STOP.
  void refresh();

  const std::optional<LevelSnapshot>& snapshot() const { return snapshot_; }

  QComboBox* combo_scope = nullptr;
  QLineEdit* entry_range = nullptr;
  QPushButton* btn_snapshot = nullptr;
  SpinField* spin_priority = nullptr;
  QPushButton* btn_hold = nullptr;
  ElidedLabel* lbl_status = nullptr;

 private:
  SnapshotScope scope() const;
  void say(const std::string& text, bool refusal);
  void paint_hold(bool holding);

  LumivaneEngine& engine_;
  std::function<std::string()> chosen_address_;
  std::function<void(const std::string&)> log_;
  AtomicReading priority_{HOLD_PRIORITY_DEFAULT};
  std::optional<LevelSnapshot> snapshot_;
  bool shown_holding_ = false;
  QTimer* timer_ = nullptr;  // runs only while a hold is shown
};

}  // namespace lumivane
