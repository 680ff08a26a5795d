// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "events/events_command.h"
#include "platform/diagnostics.h"
#include "platform/parent_console.h"
#include "ui/command_line.h"
#include "ui/display_check.h"
#include "ui/end_on_signals.h"
#include "ui/file_dialogs.h"
#include "ui/lumivane_app.h"
#include "ui/wheel_scroller.h"

int main(int argc, char** argv) {
  lumivane::use_parent_console();
  lumivane::ignore_broken_pipe();

  const lumivane::CommandLine command_line = lumivane::parse_command_line({argv + 1, argv + argc});
  if (command_line.action == lumivane::CommandLine::Action::PrintEvents) {
    return lumivane::print_capture_events(command_line.files.front(), command_line.events_form, stdout, stderr);
  }
  if (command_line.action != lumivane::CommandLine::Action::OpenWindow) {
    const lumivane::CommandLineAnswer answer = lumivane::answer_command_line(command_line);
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.exit_status;
  }
  if (const std::optional<std::string> problem = lumivane::display_problem()) {
    std::fputs(lumivane::no_display_message(*problem).c_str(), stderr);
    return 1;
  }

  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setApplicationName("Lumivane");
  QGuiApplication::setDesktopFileName("works.vellora.Lumivane");  // ties the window to its menu entry

  auto* window = new lumivane::LumivaneApp;
  // A live run saves a clip around each of its events here (tests leave clips off).
  window->engine().live_clips().set_folder((lumivane::documents_folder() + "/Lumivane clips").toStdString());
  window->setAttribute(Qt::WA_DeleteOnClose);
  new lumivane::WheelScroller(window->canvas);
  lumivane::end_on_signals(*window);
  window->show();
  if (!command_line.files.empty()) {
    // Once the window is up, so that the replay's first lines reach a System Log on screen.
    // A file that cannot be replayed is said where the command was typed as well.
    QTimer::singleShot(0, window, [window, file = command_line.files.front()] {
      if (const auto refused = window->open_capture(QString::fromStdString(file))) {
        std::fputs(("lumivane: " + *refused + "\n").c_str(), stderr);
      }
    });
  }
  return QApplication::exec();
}
