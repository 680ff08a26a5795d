#include "ui/system_log.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTime>

#include "ui/theme.h"

namespace lumivane {

SystemLog::SystemLog(QWidget* parent) : QObject(parent), log_area_(new QPlainTextEdit(parent)) {
  log_area_->setReadOnly(true);
  log_area_->setFrameShape(QFrame::NoFrame);
  log_area_->setFocusPolicy(Qt::ClickFocus);
  log_area_->setFont(ui_font(Face::Consolas, 8));
  log_area_->setStyleSheet(
      QString("QPlainTextEdit { background: %1; color: %2; border: none; }").arg(BG_DARK, TEXT_LOG));
  const int line = log_area_->fontMetrics().lineSpacing();
  log_area_->setFixedHeight(line * 5 + 2 * static_cast<int>(log_area_->document()->documentMargin()));
}

void SystemLog::log(const std::string& message) {
  const QString text = QString::fromStdString(message);
  QMetaObject::invokeMethod(
      this, [this, text] { append(text); }, Qt::QueuedConnection);
}

void SystemLog::append(const QString& message) {
  if (!log_area_) return;
  log_area_->appendPlainText(QString("[%1] %2").arg(QTime::currentTime().toString("HH:mm:ss"), message));
  log_area_->verticalScrollBar()->setValue(log_area_->verticalScrollBar()->maximum());
}

QString SystemLog::text() const { return log_area_ ? log_area_->toPlainText() : QString(); }

}  // namespace lumivane
