// SPDX-License-Identifier: Apache-2.0
#include "ui/command_line.h"

#include "ui/app_version.h"

namespace lumivane {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      result.files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      // The first question asked wins; later arguments are not looked at.
      if (result.action == CommandLine::Action::OpenWindow) result.action = CommandLine::Action::ShowHelp;
    } else if (argument == "--version") {
      if (result.action == CommandLine::Action::OpenWindow) result.action = CommandLine::Action::ShowVersion;
    } else {
      result.action = CommandLine::Action::Refuse;
      result.refusal = "lumivane: unknown option '" + argument + "'";
      return result;
    }
  }
  if (result.action == CommandLine::Action::OpenWindow && !result.files.empty()) {
    result.action = CommandLine::Action::Refuse;
    result.refusal = "lumivane: it opens no files, and '" + result.files.front() + "' was given";
  }
  return result;
}

std::string usage_text() {
  return "Usage: lumivane [--help | --version]\n"
         "\n"
         "Opens a window that monitors DMX512 lighting data over Art-Net and sACN (E1.31) on\n"
         "this machine's network and sends Art-Net test patterns. Everything is chosen in the\n"
         "window: the program opens no files and keeps nothing between runs.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n"
         "The manual: man lumivane\n";
}

std::string version_text() { return std::string("lumivane ") + APP_VERSION + "\n"; }

CommandLineAnswer answer_command_line(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandLine::Action::ShowHelp:
      return {usage_text(), "", 0};
    case CommandLine::Action::ShowVersion:
      return {version_text(), "", 0};
    case CommandLine::Action::Refuse:
      return {"", command_line.refusal + "\nTry 'lumivane --help'.\n", 2};
    case CommandLine::Action::OpenWindow:
      break;
  }
  return {};
}

}  // namespace lumivane
