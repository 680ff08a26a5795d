// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>

#include "ui/lumivane_app.h"
#include "ui/wheel_scroller.h"

namespace {

// Without a display Qt would abort with a platform plugin message; say what to do instead.
bool display_available() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (!display_available()) {
    std::fputs(
        "Lumivane needs a display: none is set (DISPLAY). Start it from a desktop session, or on a "
        "machine without one under Xvfb: xvfb-run -a lumivane\n",
        stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setApplicationName("Lumivane");
  QGuiApplication::setDesktopFileName("works.vellora.Lumivane");  // ties the window to its menu entry

  auto* window = new lumivane::LumivaneApp;
  window->setAttribute(Qt::WA_DeleteOnClose);
  new lumivane::WheelScroller(window->canvas);
  window->show();
  return QApplication::exec();
}
