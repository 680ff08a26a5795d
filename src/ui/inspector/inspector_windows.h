// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "ui/inspector/inspector_window.h"

namespace lumivane {

// The open inspector windows of a main window: one per universe, each opened on request,
// all following the monitor's runs and all closed when the main window closes.
class InspectorWindows : public QObject {
 public:
  InspectorWindows(const InspectionSource& source, InspectorWindow::LogSink log, QWidget* owner);

  // Raises the window already on `universe`, or opens one.
  InspectorWindow* open(UniverseId universe);
  void show_running(bool running);
  void close_all();
  // The windows still open, oldest first.
  std::vector<InspectorWindow*> windows() const;

  // Hover texts for the main window's Universe square of `universe` and Sub-Net square
  // whose first universe is `first`.
  QString universe_hover(UniverseId universe) const;
  QString subnet_hover(UniverseId first) const;

 protected:
  // Closing the owner closes every inspector.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const InspectionSource& source_;
  InspectorWindow::LogSink log_;
  QWidget* owner_;
  bool running_ = false;
  std::vector<QPointer<InspectorWindow>> windows_;
};

}  // namespace lumivane
