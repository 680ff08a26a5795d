// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFileDialog>
#include <QPalette>
#include <QString>

class QWidget;

namespace lumivane {

// Where the file dialogs start and a recording is offered: the user's documents folder
// (XDG_DOCUMENTS_DIR on Linux, Documents on Windows) where it exists, else the home folder,
// never the working folder, which is a build folder when the program runs from a clone.
QString documents_folder();

// The window's dark colours for what Qt draws by itself: the file dialogs.
QPalette dark_palette();

// File dialogs in the window's dark look, an open dialog starting in the documents
// folder, a save dialog at `suggested`; the chosen path, or empty when cancelled.
QString ask_open_file(QWidget* parent, const QString& title, const QString& filter);
QString ask_save_file(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                      QFileDialog::Options options = {});

}  // namespace lumivane
