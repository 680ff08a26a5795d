// SPDX-License-Identifier: Apache-2.0
#include "ui/command_line.h"

#include "ui/app_version.h"

namespace lumivane {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  bool options_ended = false;
  bool events = false;
  bool json = false;
  bool csv = false;
  for (const std::string& argument : arguments) {
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      result.files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      // The first question asked wins; later arguments are not looked at.
      if (result.action == CommandLine::Action::OpenWindow) result.action = CommandLine::Action::ShowHelp;
    } else if (argument == "--events") {
      events = true;
    } else if (argument == "--json") {
      json = true;
    } else if (argument == "--csv") {
      csv = true;
    } else if (argument == "--version") {
      if (result.action == CommandLine::Action::OpenWindow) result.action = CommandLine::Action::ShowVersion;
    } else {
      result.action = CommandLine::Action::Refuse;
      result.refusal = "lumivane: unknown option '" + argument + "'";
      return result;
    }
  }
  if (result.action != CommandLine::Action::OpenWindow) return result;
  if ((json || csv) && !events) {
    result.action = CommandLine::Action::Refuse;
    result.refusal = std::string("lumivane: ") + (json ? "--json" : "--csv") + " goes with --events";
    return result;
  }
  if (json && csv) {
    result.action = CommandLine::Action::Refuse;
    result.refusal = "lumivane: --json and --csv are two forms of one list: choose one";
    return result;
  }
  if (events) {
    if (result.files.size() != 1) {
      result.action = CommandLine::Action::Refuse;
      result.refusal = "lumivane: --events reads one capture file, and " + std::to_string(result.files.size()) +
                       " were given";
      return result;
    }
    result.action = CommandLine::Action::PrintEvents;
    result.events_form = json ? EventsForm::Json : csv ? EventsForm::Csv : EventsForm::Lines;
    return result;
  }
  if (result.files.size() > 1) {
    result.action = CommandLine::Action::Refuse;
    result.refusal = "lumivane: it replays one capture at a time, and " + std::to_string(result.files.size()) +
                     " files were given";
  }
  return result;
}

std::string usage_text() {
  return "Usage: lumivane [--help | --version] [FILE]\n"
         "       lumivane --events [--json | --csv] FILE\n"
         "\n"
         "Opens a window that monitors DMX512 lighting data over Art-Net and sACN (E1.31) on\n"
         "this machine's network: which universes carry traffic, their levels and sources, the\n"
         "devices. It sends Art-Net or sACN test patterns, blackouts and pixel highlights, holds\n"
         "a snapshot of levels in sACN, records what the network carried into pcapng files and\n"
         "replays captures. Everything else is chosen in the window (F1 opens its manual); the\n"
         "program keeps nothing between runs.\n"
         "\n"
         "  FILE           a packet capture (pcap or pcapng) to replay into the monitor: the\n"
         "                window opens and plays it at once, as if it were live; one it cannot\n"
         "                read is said on standard error and beside START\n"
         "  --events FILE  print what went wrong in the capture, one event a line in time\n"
         "                order, without opening the window; --json prints each as a JSON\n"
         "                object instead (time, utc, kind, universe, channel, source, detail),\n"
         "                --csv a table for a spreadsheet\n"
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
    case CommandLine::Action::PrintEvents:
      break;
  }
  return {};
}

}  // namespace lumivane
