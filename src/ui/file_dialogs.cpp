// SPDX-License-Identifier: Apache-2.0
#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/theme.h"

namespace lumivane {

// Runs blocking file dialogs in a dark palette and hands back one chosen path. The open and save
// functions each set up their own dialog, then pass it to one shared helper, which applies the
// look, waits for the user and turns a cancel into an empty string. The open dialog starts in the
// documents folder, or in the home folder when that is missing. No state is kept between calls.
QString documents_folder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt names ~/Documents even where no such folder was ever made (no xdg-user-dirs); a
  // dialog given a folder that does not exist falls back to the working folder.
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QPalette dark_palette() {
  QPalette palette;
  // Writes the active, inactive and disabled groups at once, so the disabled colours further down
  // must be set after these calls or they would be overwritten.
  const auto set = [&palette](QPalette::ColorRole role, const QString& colour) {
    palette.setColor(QPalette::All, role, QColor(colour));
  };
  set(QPalette::Window, BG_MAIN);
  set(QPalette::WindowText, TEXT_CAPTION);
  set(QPalette::Base, BG_DARK);
  set(QPalette::AlternateBase, BG_PANEL);
  set(QPalette::Text, TEXT_BRIGHT);
  set(QPalette::PlaceholderText, TEXT_NOTE);
  set(QPalette::Button, BG_CONTROL);
  set(QPalette::ButtonText, TEXT_BRIGHT);
  set(QPalette::BrightText, COLOR_SELECTED);
  set(QPalette::Highlight, TABLE_SELECTED_BG);
  set(QPalette::HighlightedText, TEXT_BRIGHT);
  set(QPalette::ToolTipBase, BG_TOOLTIP);
  set(QPalette::ToolTipText, TEXT_ON_LIGHT);
  set(QPalette::Link, COLOR_AI_ON);
  set(QPalette::Light, BG_FIELD);
  set(QPalette::Midlight, BG_CONTROL);
  set(QPalette::Mid, LINE_SECTION);
  set(QPalette::Dark, BG_DARK);
  set(QPalette::Shadow, TEXT_ON_LIGHT);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(TEXT_NOTE));
  }
  return palette;
}

namespace {

QString ask(QFileDialog& dialog) {
  // Qt's own dialog, which takes the palette; the platform's would stay light.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setPalette(dark_palette());
  // The second test keeps front() from running on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

QString ask_open_file(QWidget* parent, const QString& title, const QString& filter) {
  QFileDialog dialog(parent, title, documents_folder(), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  return ask(dialog);
}

QString ask_save_file(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                      QFileDialog::Options options) {
  QFileDialog dialog(parent, title, suggested, filter);
  // Unlike ExistingFile, this accepts a name that is not on disk yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Replaces the whole option set, so it has to come before ask(), which adds DontUseNativeDialog
  // to it.
  dialog.setOptions(options);
  return ask(dialog);
}

}  // namespace lumivane
