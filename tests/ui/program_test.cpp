// SPDX-License-Identifier: Apache-2.0
// The program as a user starts it: its command line and its answer when no display will
// do, read from its exit status and its two output streams.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "events/event_text.h"
#include "events/show_traffic.h"
#include "support/temp_folder.h"
#include "ui/app_version.h"
#include "ui/command_line.h"
#include "ui/display_check.h"

extern char** environ;

namespace lumivane {
namespace {

struct Finished {
  int exit_status = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

std::string read_all(int fd) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), got);
  ::close(fd);
  return text;
}

// Runs the built program with `arguments` and the test's environment changed by `env`
// ("NAME=value" sets, "NAME" removes). With `reader_gone` its standard output is a pipe
// whose reader has already closed.
Finished run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                     bool reader_gone = false) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  std::vector<std::string> argv_text{LUMIVANE_PROGRAM};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  if (reader_gone) ::close(out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  if (spawned != 0) return finished;
  finished.out = reader_gone ? std::string() : read_all(out[0]);
  finished.err = read_all(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) finished.exit_status = WEXITSTATUS(status);
  return finished;
}

// An X display number nothing serves on this machine.
std::string unserved_display() {
  for (int number = 90;; ++number) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) return ":" + std::to_string(number);
  }
}

TEST(CommandLine, ReadsTheWindowTheQuestionsAndWhatItDoesNotTake) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {{}, Action::OpenWindow, {}},
      {{"--help"}, Action::ShowHelp, {}},
      {{"-h"}, Action::ShowHelp, {}},
      {{"--version"}, Action::ShowVersion, {}},
      {{"--version", "--help"}, Action::ShowVersion, {}},
      {{"--help", "--bogus"}, Action::Refuse, {}},
      {{"-x"}, Action::Refuse, {}},
      {{"--helpme"}, Action::Refuse, {}},
      {{"-platform", "offscreen"}, Action::Refuse, {}},
      // Not an option: a capture to replay in the window, one at a time.
      {{"show.pcapng"}, Action::OpenWindow, {"show.pcapng"}},
      {{"--", "-odd-name"}, Action::OpenWindow, {"-odd-name"}},
      {{"-"}, Action::OpenWindow, {"-"}},
      {{"a.pcap", "b.pcap"}, Action::Refuse, {"a.pcap", "b.pcap"}},
      {{"--help", "show.pcapng"}, Action::ShowHelp, {"show.pcapng"}},
      {{"--events", "show.pcapng"}, Action::PrintEvents, {"show.pcapng"}},
      {{"show.pcapng", "--events", "--json"}, Action::PrintEvents, {"show.pcapng"}},
      {{"--events"}, Action::Refuse, {}},
      {{"--events", "a.pcap", "b.pcap"}, Action::Refuse, {"a.pcap", "b.pcap"}},
      {{"--json", "show.pcapng"}, Action::Refuse, {"show.pcapng"}},
      {{"--events", "--csv", "show.pcapng"}, Action::PrintEvents, {"show.pcapng"}},
      {{"--events", "--csv", "--json", "show.pcapng"}, Action::Refuse, {"show.pcapng"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine parsed = parse_command_line(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.files, c.files);
  }
  EXPECT_EQ(parse_command_line({"--bogus"}).refusal, "lumivane: unknown option '--bogus'");
  EXPECT_EQ(parse_command_line({"--events", "--json", "x"}).events_form, EventsForm::Json);
  EXPECT_EQ(parse_command_line({"--csv", "--events", "x"}).events_form, EventsForm::Csv);
  EXPECT_EQ(parse_command_line({"--events", "x"}).events_form, EventsForm::Lines);
}

// A capture of show traffic in which universe 3's source stops sending at 5 s, and a node
// whose name a script must read back exactly.
std::string capture_with_a_lost_source(const std::filesystem::path& folder) {
  testing::ShowScript script;
  script.change = [](testing::StreamFrame& frame) {
    if (frame.stream == 2 && frame.time >= 5) frame.send = false;
  };
  const std::string path = (folder / "show.pcapng").string();
  testing::write_bytes(path, testing::pcapng_bytes(testing::show_traffic(10, script)));
  return path;
}

TEST(Program, PrintsTheEventsOfACaptureWithoutADisplayAsTextOrJson) {
  testing::TempFolder folder("events-cli");
  const std::string path = capture_with_a_lost_source(folder.path());
  const std::vector<std::string> no_display{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

  const Finished text = run_program({"--events", path}, no_display);
  EXPECT_EQ(text.exit_status, 0);
  EXPECT_EQ(text.err, "");
  const auto lines = [](const std::string& out) {
    std::vector<std::string> split;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      split.push_back(out.substr(at, end - at));
    return split;
  };
  const auto text_lines = lines(text.out);
  ASSERT_EQ(text_lines.size(), 3u) << text.out;
  EXPECT_EQ(text_lines[0].rfind("0.000000  2026-01-01T00:00:00.000000Z  source_appeared  universe 1", 0), 0u);
  EXPECT_NE(text_lines[2].find("source_lost  universe 3  channel -  Desk A (10.0.0.1"), std::string::npos);
  EXPECT_EQ(text_lines[2].rfind("7.477", 0), 0u) << text_lines[2];  // 2.5 s after its last frame

  const Finished json = run_program({"--events", "--json", path}, no_display);
  EXPECT_EQ(json.exit_status, 0);
  const auto json_lines = lines(json.out);
  ASSERT_EQ(json_lines.size(), 3u);
  EXPECT_EQ(json_lines[2].rfind(R"({"time":7.477)", 0), 0u) << json_lines[2];
  EXPECT_NE(json_lines[2].find(R"("utc":"2026-01-01T00:00:07.477)"), std::string::npos);
  EXPECT_NE(json_lines[2].find(R"("kind":"source_lost","universe":3,"channel":null,"source":{"name":"Desk A",)"
                               R"("cid":"6c756d69-7661-6e65-2d74-657374000001","address":"10.0.0.1")"),
            std::string::npos)
      << json_lines[2];
  EXPECT_NE(json_lines[2].find(R"("detail":"nothing received for 2.5 s")"), std::string::npos);

  const Finished csv = run_program({"--events", "--csv", path}, no_display);
  EXPECT_EQ(csv.exit_status, 0);
  const auto csv_lines = lines(csv.out);
  ASSERT_EQ(csv_lines.size(), 4u);
  EXPECT_EQ(csv_lines[0], event_csv_header());
  EXPECT_EQ(csv_lines[3].rfind(R"("7.477)", 0), 0u) << csv_lines[3];
  EXPECT_NE(csv_lines[3].find(R"(,"source_lost","3","","Desk A",)"), std::string::npos) << csv_lines[3];
}

TEST(Program, ReadsACapturesEventsWithoutOpeningASocket) {
  testing::TempFolder folder("events-cli");
  const std::string path = capture_with_a_lost_source(folder.path());
  const std::string trace = (folder.path() / "trace").string();
  // LeakSanitizer cannot stop the world under strace's ptrace, so a sanitizer build checks
  // leaks everywhere but here.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o " + trace + " -e trace=socket,connect,bind " LUMIVANE_PROGRAM
                              " --events " + path + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(trace);
  const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(calls.find("socket("), std::string::npos) << calls;
  EXPECT_EQ(calls.find("connect("), std::string::npos) << calls;
}

TEST(Program, AnEventsFileItCannotReadEndsWithStatusTwo) {
  testing::TempFolder folder("events-cli");
  const std::string not_a_capture = (folder.path() / "notes.txt").string();
  testing::write_bytes(not_a_capture, {'h', 'e', 'l', 'l', 'o', '\n'});
  for (const std::string& path : {not_a_capture, (folder.path() / "missing.pcapng").string()}) {
    SCOPED_TRACE(path);
    const Finished finished = run_program({"--events", path}, {"DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(finished.exit_status, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err.rfind("lumivane: ", 0), 0u) << finished.err;
  }
}

TEST(Program, AnswersItsCommandLineWithoutOpeningAWindow) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"--version"}, 0, std::string("lumivane ") + APP_VERSION + "\n", ""},
      {{"--help"}, 0, usage_text(), ""},
      {{"-h"}, 0, usage_text(), ""},
      {{"--frobnicate"}, 2, "", "lumivane: unknown option '--frobnicate'\nTry 'lumivane --help'.\n"},
      {{"a.pcap", "b.pcap"},
       2,
       "",
       "lumivane: it replays one capture at a time, and 2 files were given\nTry 'lumivane --help'.\n"},
  };
  // No display at all: the answers must not need one.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Finished finished = run_program(c.arguments, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(finished.exit_status, c.exit_status);
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.err, c.err);
  }
  EXPECT_NE(usage_text().find("man lumivane"), std::string::npos);
}

TEST(Program, AReaderThatWentAwayDoesNotEndItBySignal) {
  const Finished finished = run_program({"--help"}, {"QT_QPA_PLATFORM"}, /*reader_gone=*/true);
  EXPECT_EQ(finished.exit_status, 0);
}

TEST(Program, ADisplayThatIsMissingOrDoesNotAnswerEndsWithTheSameAdvice) {
  const std::string display = unserved_display();
  struct Case {
    std::vector<std::string> env;
    std::string problem;
  };
  const std::vector<Case> cases{
      {{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, "none is set (DISPLAY)"},
      {{"DISPLAY=" + display, "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
       "the display " + display + " (DISPLAY) does not answer or does not let this user in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const Finished finished = run_program({}, c.env);
    EXPECT_EQ(finished.exit_status, 1);
    EXPECT_EQ(finished.err, no_display_message(c.problem));
    EXPECT_NE(finished.err.find("xvfb-run -a lumivane"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumivane
