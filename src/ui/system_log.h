#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <string>

class QWidget;

namespace lumivane {

// The System Log: "[HH:MM:SS] message" lines, appended on the user-interface thread in
// the order they were posted, stamped when they are appended. log() may be called from
// any thread: it only posts, never waits, and a post that arrives after the view is gone
// is dropped.
class SystemLog : public QObject {
 public:
  explicit SystemLog(QWidget* parent);

  QPlainTextEdit* log_area() const { return log_area_; }
  void log(const std::string& message);
  QString text() const;

 private:
  void append(const QString& message);

  QPointer<QPlainTextEdit> log_area_;
};

}  // namespace lumivane
