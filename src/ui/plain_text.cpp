// SPDX-License-Identifier: Apache-2.0
#include "ui/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QWidget>
#include <string>

#include "display/visible_text.h"
#include "ui/file_dialogs.h"

namespace lumivane {

namespace {

// Converts text to QString and puts it into labels, tooltips and a question box so that Qt shows
// it literally. Labels and the box are switched to plain text, while tooltips, which have no such
// switch, have their markup characters broken up.
constexpr QChar WORD_JOINER(0x2060);

}  // namespace

QString outside_text(std::string_view utf8) { return QString::fromStdString(visible_text(utf8)); }

QString plain_tooltip(const QString& text) {
  // Ordinary text goes through unchanged, with no invisible characters added.
  if (!Qt::mightBeRichText(text)) return text;
  QString tip;
  tip.reserve(text.size() + 8);
  for (const QChar c : text) {
    tip += c;
    // "<b>" becomes '<', U+2060, "b>", which is no longer a tag.
    if (c == u'<' || c == u'&') tip += WORD_JOINER;
  }
  return tip;
}

void set_plain_text(QLabel& label, const QString& text) {
  label.setTextFormat(Qt::PlainText);
  label.setText(text);
}

void set_plain_tooltip(QWidget& widget, const QString& text) { widget.setToolTip(plain_tooltip(text)); }

void set_plain_text_and_tooltip(QLabel& label, const QString& text) {
  set_plain_text(label, text);
  set_plain_tooltip(label, text);
}

bool ask_plain(QWidget* parent, const QString& title, const QString& question) {
  QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::Yes | QMessageBox::Cancel, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setPalette(dark_palette());
  // Escape counts as Cancel, so it gives false.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace lumivane
