// SPDX-License-Identifier: Apache-2.0
#include "ui/end_on_signals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <string>

#include "platform/diagnostics.h"
#include "platform/ending_signals.h"

namespace lumivane {

void end_on_signals(QWidget& window) {
#ifdef _WIN32
  // Windows has none of these signals: it asks a program with a window to close at logoff
  // and shutdown through the window itself, which closes as its close button does.
  (void)window;
#else
  std::string why;
  const auto descriptor = EndingSignals::install(&why);
  if (!descriptor) {
    print_diagnostic("Signals: cannot watch for SIGTERM, SIGHUP and SIGINT (" + why + "); they end the program unsaved");
    return;
  }
  auto* notifier = new QSocketNotifier(*descriptor, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [descriptor = *descriptor, window = QPointer<QWidget>(&window)] {
                     for (const int signal : EndingSignals::take(descriptor)) {
                       print_diagnostic("Signals: " + signal_name(signal) + " received; closing the window");
                     }
                     if (window) window->close();
                     QCoreApplication::quit();  // every event loop, a dialog's included
                   });
#endif
}

}  // namespace lumivane
