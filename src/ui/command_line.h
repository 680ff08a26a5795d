// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "events/events_command.h"

namespace lumivane {

// What the command line asks for. The window is the default; the two questions a user asks
// of any program answer on standard output without opening it.
struct CommandLine {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, PrintEvents, Refuse };
  Action action = Action::OpenWindow;
  // Arguments that do not start with '-' (or follow "--"): the capture to replay. One at
  // most; more are refused.
  std::vector<std::string> files;
  EventsForm events_form = EventsForm::Lines;  // for PrintEvents
  std::string refusal;  // for Refuse: the line that says what was wrong
};

// `arguments` without the program's own name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The lines `--help` and `--version` print, each ending in a line break.
std::string usage_text();
std::string version_text();

// What main prints instead of opening the window, and the exit status: 0 for an answer,
// 2 for a command line it does not take. Empty for OpenWindow and PrintEvents, which
// main answers by print_capture_events.
struct CommandLineAnswer {
  std::string out;
  std::string err;
  int exit_status = 0;
};
CommandLineAnswer answer_command_line(const CommandLine& command_line);

}  // namespace lumivane
