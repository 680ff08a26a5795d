// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGroupBox>

class QLineEdit;

namespace lumivane {

// "6. External Link (Binary via UDP)": where the link sends the cached universes. The
// fields are read when a run starts and cannot be edited while it runs.
class LinkSection : public QGroupBox {
 public:
  explicit LinkSection(QWidget* parent);

  void show_running(bool running);

  QLineEdit* entry_json_ip = nullptr;
  QLineEdit* entry_json_port = nullptr;
};

}  // namespace lumivane
