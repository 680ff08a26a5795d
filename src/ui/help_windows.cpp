// SPDX-License-Identifier: Apache-2.0
#include "ui/help_windows.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/resource_path.h"
#include "ui/app_version.h"
#include "ui/file_dialogs.h"
#include "ui/link_url.h"
#include "ui/theme.h"

namespace lumivane {

QString manual_path() {
  // Installed and in the build tree: manual/; in the source tree the README itself.
  for (const char* candidate : {"manual/README.md", "README.md"}) {
    const QString path = QString::fromStdString(resource_path(candidate).string());
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

void open_manual(QWidget* parent) {
  const QString path = manual_path();
  if (path.isEmpty()) {
    auto* box = new QMessageBox(QMessageBox::Information, "Lumivane manual",
                                "The manual is not installed beside the program. Read it with \"man lumivane\".",
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setPalette(dark_palette());
    box->open();  // the window goes on meanwhile
    return;
  }
  // One manual window: F1 again brings it forward.
  auto* manual = parent->window()->findChild<QTextBrowser*>("manual", Qt::FindDirectChildrenOnly);
  if (manual == nullptr) {
    manual = new QTextBrowser(parent->window());
    manual->setObjectName("manual");
    manual->setWindowFlag(Qt::Window);
    manual->setWindowTitle("Lumivane manual");
    manual->setAccessibleName("Lumivane manual");
    manual->setOpenExternalLinks(true);
    manual->setPalette(dark_palette());
    manual->resize(760, 900);
    // Markdown by the file's suffix; the pictures it names are found beside it.
    manual->setSource(QUrl::fromLocalFile(path));
  }
  manual->show();
  manual->raise();
  manual->activateWindow();
}

void show_about(QWidget* parent) {
  const QString link = QString::fromUtf8(LINK_URL);
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("about");
  box->setWindowTitle("About Lumivane");
  box->setIcon(QMessageBox::NoIcon);
  box->setTextFormat(Qt::RichText);
  // Only the program's own words: nothing from the network or a file goes in here.
  box->setText(QString("<b>Lumivane %1</b><br>A monitor and test tool for DMX512 lighting data over Art-Net and sACN "
                      "(ANSI E1.31).<br><br>Licensed under the Apache License, Version 2.0.<br>"
                      "&copy; 2026 Vellora Works &middot; <a href=\"%2\">%2</a><br><br>"
                      "The manual: F1, or <tt>man lumivane</tt>.")
                  .arg(QString::fromUtf8(APP_VERSION).toHtmlEscaped(), link.toHtmlEscaped()));
  box->setTextInteractionFlags(Qt::TextBrowserInteraction);
  box->setPalette(dark_palette());
  box->open();
}

}  // namespace lumivane
