// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QWidget;

namespace lumivane {

// Where the manual is: README.md with its pictures, beside the program's assets (copied
// into the build tree, installed to share/lumivane/manual; the source tree's own); empty
// when it is not there.
QString manual_path();

// The manual in a window of its own, pictures included; links to the web open in the
// browser. Without the file, a message says where else to read it.
void open_manual(QWidget* parent);

// The version, the licence and the maker's page.
void show_about(QWidget* parent);

}  // namespace lumivane
