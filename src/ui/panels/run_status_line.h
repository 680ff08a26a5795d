// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "display/run_status_text.h"
#include "monitor/monitor_settings.h"

class QLabel;
class QTimer;

namespace lumivane {

class ElidedLabel;
class LumivaneEngine;

// The line under START and STOP that says what the run does: where it listens, what it
// heard in the last seconds or that nothing came yet, whether nodes answer the poll and
// what the system dropped; or why a capture could not be replayed. It reads the engine
// once a second while a run is up, and sleeps between runs.
class RunStatusLine : public QWidget {
 public:
  static constexpr int RECENT_SECONDS = 5;

  explicit RunStatusLine(LumivaneEngine& engine, QWidget* parent = nullptr);

  // START was pressed with this address and protocol.
  void show_starting(const std::string& address, Protocol protocol);
  // The window's run switch.
  void show_running(bool running);
  // A line that stands until the next run: a capture that could not be replayed.
  void show_problem(const std::string& line);
  void refresh();

  ElidedLabel* label = nullptr;
  // "the system dropped N datagrams: receive buffer full", beside the status while the
  // count rises (within the last RECENT_SECONDS), hidden otherwise.
  QLabel* lbl_system_drops = nullptr;

 private:
  RunStatusFacts facts() const;

  LumivaneEngine& engine_;
  QTimer* timer_ = nullptr;
  QElapsedTimer since_start_;
  RecentCount recent_{RECENT_SECONDS};
  RecentCount recent_system_drops_{RECENT_SECONDS};
  std::string address_;
  Protocol protocol_ = Protocol::ArtNet;
  bool running_ = false;
  bool starting_ = false;
  std::optional<std::string> problem_;
};

}  // namespace lumivane
