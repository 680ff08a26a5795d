// SPDX-License-Identifier: Apache-2.0
#include "ui/system_log.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTime>

#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

SystemLog::SystemLog(QWidget* parent) : QObject(parent), log_area_(new QPlainTextEdit(parent)) {
  log_area_->setReadOnly(true);
  log_area_->setFrameShape(QFrame::NoFrame);
  // Tab reaches it to scroll it by the keyboard, and leaves it again.
  log_area_->setFocusPolicy(Qt::StrongFocus);
  log_area_->setTabChangesFocus(true);
  log_area_->setAccessibleName("System Log");
  log_area_->setAccessibleDescription("What the program did and why, newest last; arrow and page keys scroll it");
  log_area_->setFont(ui_font(Face::Consolas, 8));
  log_area_->setStyleSheet(
      QString("QPlainTextEdit { background: %1; color: %2; border: none; }").arg(BG_DARK, TEXT_LOG));
  // The view drops its oldest lines beyond this itself.
  log_area_->setMaximumBlockCount(MAX_LINES);
  const int line = log_area_->fontMetrics().lineSpacing();
  log_area_->setFixedHeight(line * 5 + 2 * static_cast<int>(log_area_->document()->documentMargin()));
}

void SystemLog::log(const std::string& message) {
  QString text = outside_text(message);
  {
    const std::lock_guard lock(waiting_lock_);
    waiting_.push_back(std::move(text));
    if (waiting_.size() > static_cast<std::size_t>(MAX_LINES))
      waiting_.pop_front();  // would scroll away unseen
    if (std::exchange(append_posted_, true)) return;
  }
  QMetaObject::invokeMethod(
      this, [this] { append_waiting(); }, Qt::QueuedConnection);
}

void SystemLog::append_waiting() {
  std::deque<QString> lines;
  {
    const std::lock_guard lock(waiting_lock_);
    lines.swap(waiting_);
    append_posted_ = false;
  }
  if (!log_area_) return;
  const QString stamp = QString("[%1] ").arg(QTime::currentTime().toString("HH:mm:ss"));
  QString block;
  for (const QString& line : lines) {
    if (!block.isEmpty()) block += '\n';
    block += stamp + line;
  }
  log_area_->appendPlainText(block);
  log_area_->verticalScrollBar()->setValue(log_area_->verticalScrollBar()->maximum());
}

QString SystemLog::text() const { return log_area_ ? log_area_->toPlainText() : QString(); }

}  // namespace lumivane
