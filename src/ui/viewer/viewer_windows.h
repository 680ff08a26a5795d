// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "ui/viewer/viewer_window.h"

namespace lumivane {

// The open viewer windows of a main window: one per universe, each opened on request,
// all following the monitor's runs and all closed when the main window closes.
class ViewerWindows : public QObject {
 public:
  ViewerWindows(const ViewerSource& source, ViewerWindow::LogSink log, QWidget* owner);

  // What the Events key (Ctrl+E) does in a viewer window: the main window's Events window.
  std::function<void()> open_events;

  // Raises the window already on `universe`, or opens one.
  ViewerWindow* open(UniverseId universe);
  void show_running(bool running);
  void close_all();
  // The windows still open, oldest first.
  std::vector<ViewerWindow*> windows() const;
  // The universes the open windows show.
  std::vector<UniverseId> universes() const;

  // Hover texts for the main window's Universe square of `universe` and Sub-Net square
  // whose first universe is `first`.
  QString universe_hover(UniverseId universe) const;
  QString subnet_hover(UniverseId first) const;

 protected:
  // Closing the owner closes every viewer.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const ViewerSource& source_;
  ViewerWindow::LogSink log_;
  QWidget* owner_;
  bool running_ = false;
  std::vector<QPointer<ViewerWindow>> windows_;
};

}  // namespace lumivane
