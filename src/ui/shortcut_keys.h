// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QKeySequence>
#include <QString>

namespace lumivane {

// The main window's keys for its main actions, each named in its control's tooltip. They
// act wherever the keyboard is in the window.
inline const QKeySequence KEY_START{Qt::Key_F5};
inline const QKeySequence KEY_STOP{Qt::SHIFT | Qt::Key_F5};
inline const QKeySequence KEY_RECORD{Qt::CTRL | Qt::Key_R};
inline const QKeySequence KEY_OPEN_CAPTURE{Qt::CTRL | Qt::Key_O};
inline const QKeySequence KEY_EVENTS{Qt::CTRL | Qt::Key_E};
inline const QKeySequence KEY_MANUAL{Qt::Key_F1};

// "Starts monitoring … (F5)": a tooltip with its key, as the platform writes keys.
inline QString with_key(const QString& text, const QKeySequence& key) {
  return text + " (" + key.toString(QKeySequence::NativeText) + ")";
}

}  // namespace lumivane
