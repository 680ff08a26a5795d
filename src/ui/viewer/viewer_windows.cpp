// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/viewer_windows.h"

#include <QShortcut>

#include "ui/shortcut_keys.h"

#include <QEvent>
#include <algorithm>

#include "display/viewer_text.h"
#include "ui/viewer/viewer_source.h"

namespace lumivane {

namespace {

// Packets per second of the universes first to first + count - 1.
double rate_of(const std::vector<UniverseSummary>& rows, UniverseId first, int count) {
  double rate = 0;
  for (const UniverseSummary& row : rows) {
    if (row.universe >= first && row.universe - first < count) rate += row.packets_per_second;
  }
  return rate;
}

}  // namespace

ViewerWindows::ViewerWindows(const ViewerSource& source, ViewerWindow::LogSink log,
                                   QWidget* owner)
    : QObject(owner), source_(source), log_(std::move(log)), owner_(owner) {
  owner->installEventFilter(this);
}

bool ViewerWindows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && event->type() == QEvent::Close) close_all();
  return false;
}

ViewerWindow* ViewerWindows::open(UniverseId universe) {
  std::erase_if(windows_, [](const QPointer<ViewerWindow>& window) { return window.isNull(); });
  for (ViewerWindow* window : windows()) {
    if (window->universe() == universe) {
      window->raise();
      window->activateWindow();
      return window;
    }
  }
  // A child window of the main window: a window of its own on screen, deleted with it.
  auto* window = new ViewerWindow(source_, log_, universe, owner_);
  auto* events_key = new QShortcut(KEY_EVENTS, window);
  connect(events_key, &QShortcut::activated, this, [this] {
    if (open_events) open_events();
  });
  window->show_running(running_);
  window->show();
  windows_.emplace_back(window);
  return window;
}

void ViewerWindows::show_running(bool running) {
  running_ = running;
  for (ViewerWindow* window : windows()) window->show_running(running);
}

void ViewerWindows::close_all() {
  for (ViewerWindow* window : windows()) window->close();
  windows_.clear();
}

std::vector<ViewerWindow*> ViewerWindows::windows() const {
  std::vector<ViewerWindow*> open;
  for (const QPointer<ViewerWindow>& window : windows_) {
    if (window) open.push_back(window.data());
  }
  return open;
}

std::vector<UniverseId> ViewerWindows::universes() const {
  std::vector<UniverseId> shown;
  for (const ViewerWindow* window : windows()) shown.push_back(window->universe());
  return shown;
}

QString ViewerWindows::universe_hover(UniverseId universe) const {
  return QString::fromStdString(
      universe_hover_text(universe, rate_of(source_.universe_summaries(), universe, 1)));
}

QString ViewerWindows::subnet_hover(UniverseId first) const {
  return QString::fromStdString(subnet_hover_text(first, rate_of(source_.universe_summaries(), first, 16)));
}

}  // namespace lumivane
