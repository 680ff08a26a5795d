// SPDX-License-Identifier: Apache-2.0
#include "ui/inspector/inspector_windows.h"

#include <QEvent>
#include <algorithm>

#include "display/inspector_text.h"
#include "ui/inspector/inspection_source.h"

namespace lumivane {

namespace {

// Packets per second of the universes first to first + count - 1.
double rate_of(const std::vector<UniverseSummary>& rows, UniverseId first, int count) {
  double rate = 0;
  for (const UniverseSummary& row : rows) {
    // Testing the lower bound first keeps the difference from going negative. With first 16 and
    // count 16, universe 31 gives 15 and counts, while 32 gives 16 and does not.
    if (row.universe >= first && row.universe - first < count) rate += row.packets_per_second;
  }
  return rate;
}

}  // namespace

InspectorWindows::InspectorWindows(const InspectionSource& source, InspectorWindow::LogSink log,
                                   QWidget* owner)
    : QObject(owner), source_(source), log_(std::move(log)), owner_(owner) {
  owner->installEventFilter(this);
}

bool InspectorWindows::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the owner handles its own Close, and returning false lets that event
  // carry on to it.
  if (watched == owner_ && event->type() == QEvent::Close) close_all();
  return false;
}

InspectorWindow* InspectorWindows::open(UniverseId universe) {
  // A deleted window leaves a null pointer behind; dropping those here keeps the list from growing
  // with each reopening.
  std::erase_if(windows_, [](const QPointer<InspectorWindow>& window) { return window.isNull(); });
  for (InspectorWindow* window : windows()) {
    if (window->universe() == universe) {
      window->raise();
      window->activateWindow();
      return window;
    }
  }
  // A child window of the main window: a window of its own on screen, deleted with it.
  auto* window = new InspectorWindow(source_, log_, universe, owner_);
  // show_running() reaches only windows already listed, so a new one is given the last known state
  // here.
  window->show_running(running_);
  window->show();
  windows_.emplace_back(window);
  return window;
}

void InspectorWindows::show_running(bool running) {
  running_ = running;
  for (InspectorWindow* window : windows()) window->show_running(running);
}

void InspectorWindows::close_all() {
  for (InspectorWindow* window : windows()) window->close();
  // Emptied at once, so a later open() builds a new window rather than raising one just closed.
  windows_.clear();
}

std::vector<InspectorWindow*> InspectorWindows::windows() const {
  std::vector<InspectorWindow*> open;
  for (const QPointer<InspectorWindow>& window : windows_) {
    if (window) open.push_back(window.data());
  }
  return open;
}

QString InspectorWindows::universe_hover(UniverseId universe) const {
  return QString::fromStdString(
      universe_hover_text(universe, rate_of(source_.universe_summaries(), universe, 1)));
}

QString InspectorWindows::subnet_hover(UniverseId first) const {
  // Sums sixteen universes: first 32 covers 32 to 47, and those without a summary row add nothing.
  return QString::fromStdString(subnet_hover_text(first, rate_of(source_.universe_summaries(), first, 16)));
}

}  // namespace lumivane
