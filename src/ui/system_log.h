// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

class QWidget;

namespace lumivane {

// The System Log: "[HH:MM:SS] message" lines, appended on the user-interface thread in
// the order they were posted, stamped when they are appended. log() may be called from
// any thread: it only queues, never waits, and lines that arrive after the view is gone
// are dropped.
//
// A flood from the network can post many lines: the view keeps the newest MAX_LINES,
// lines wait in a queue of at most as many, and one turn of the event loop appends all
// that waited, so the window's cost follows its turns, not the lines posted.
class SystemLog : public QObject {
 public:
  static constexpr int MAX_LINES = 10000;

  explicit SystemLog(QWidget* parent);

  QPlainTextEdit* log_area() const { return log_area_; }
  void log(const std::string& message);
  QString text() const;

 private:
  void append_waiting();

  QPointer<QPlainTextEdit> log_area_;
  std::mutex waiting_lock_;
  std::deque<QString> waiting_;  // posted, not yet appended; the oldest dropped beyond MAX_LINES
  bool append_posted_ = false;   // an append_waiting is queued
};

}  // namespace lumivane
