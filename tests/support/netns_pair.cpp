// SPDX-License-Identifier: Apache-2.0
#include "support/netns_pair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

#include "support/command_output.h"

namespace lumivane::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Child to parent, one letter each: U (own namespace made), R (ready), then D and the
// side's answer, or E and what failed, up to the end of the pipe. Parent to child: G (go).
constexpr char UNSHARED = 'U';
constexpr char READY = 'R';
constexpr char DONE = 'D';
constexpr char FAILED = 'E';
constexpr char GO = 'G';

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

[[noreturn]] void child_main(const NetnsSide& side, int from_parent, int to_parent) {
  if (::unshare(CLONE_NEWNET) != 0) {
    write_all(to_parent, std::string(1, FAILED) + "unshare(CLONE_NEWNET): " + std::strerror(errno));
    ::_exit(1);
  }
  write_all(to_parent, std::string(1, UNSHARED));
  char go = 0;
  if (::read(from_parent, &go, 1) != 1 || go != GO) ::_exit(1);
  std::string answer;
  try {
    answer = side([to_parent] { write_all(to_parent, std::string(1, READY)); });
  } catch (const std::exception& error) {
    answer = std::string("exception: ") + error.what();
  } catch (...) {
    answer = "unknown exception";
  }
  write_all(to_parent, std::string(1, DONE) + answer);
  // _exit: the parent's test state, atexit handlers and buffered output are not this
  // process's to flush.
  ::_exit(0);
}

class Child {
 public:
  explicit Child(const NetnsSide& side) {
    int down[2] = {-1, -1};
    int up[2] = {-1, -1};
    if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test killed at its timeout takes its sides with it, rather than leaving them to
      // run on to their own deadlines.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::close(down[1]);
      ::close(up[0]);
      child_main(side, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
    if (pid_ < 0) failure_ = std::string("fork: ") + std::strerror(errno);
  }

  ~Child() {
    if (pid_ > 0) {
      if (!finished_) ::kill(pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
  }

  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool unshared() const { return unshared_; }
  bool ready() const { return ready_; }
  bool finished() const { return finished_; }
  const std::string& failure() const { return failure_; }
  const std::string& answer() const { return answer_; }

  void go() { write_all(to_child_, std::string(1, GO)); }

  // Reads what the child says until `reached` holds, the child ends or the deadline passes.
  bool wait_for(const std::function<bool()>& reached, Clock::time_point deadline) {
    while (!reached()) {
      if (finished_ || !failure_.empty() || from_child_ < 0) return reached();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) return false;
      pollfd wait{from_child_, POLLIN, 0};
      const int polled = ::poll(&wait, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      std::array<char, 512> buffer;
      const auto count = ::read(from_child_, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        finish();
        continue;
      }
      for (char c : std::string_view(buffer.data(), static_cast<std::size_t>(count))) take(c);
    }
    return true;
  }

 private:
  void take(char c) {
    if (text_ != nullptr) {
      text_->push_back(c);
    } else if (c == UNSHARED) {
      unshared_ = true;
    } else if (c == READY) {
      ready_ = true;
    } else if (c == DONE) {
      text_ = &answer_;
      answered_ = true;
    } else if (c == FAILED) {
      text_ = &failure_;
      failure_ = "child: ";
    }
  }

  // The pipe ended: the child has exited or is about to.
  void finish() {
    finished_ = true;
    if (!answered_ && failure_.empty()) failure_ = "child ended without an answer";
  }

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  bool unshared_ = false;
  bool ready_ = false;
  bool answered_ = false;
  bool finished_ = false;
  std::string* text_ = nullptr;
  std::string answer_;
  std::string failure_;
};

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string in_namespace_of(const Child& child, const std::string& command) {
  return "nsenter --net=/proc/" + std::to_string(child.pid()) + "/ns/net " + command;
}

// Joins the two namespaces and waits until both ends are up: until then the kernel holds
// back transmission on a veth, and a datagram sent now would be dropped.
std::string join(const Child& a, const Child& b, Clock::time_point deadline) {
  const std::string pid_b = std::to_string(b.pid());
  if (!run(in_namespace_of(a, "ip link add lv0 type veth peer name lv1 netns " + pid_b))) {
    return "cannot make the veth pair";
  }
  const std::array<std::tuple<const Child*, const char*, const char*>, 2> ends = {
      std::tuple{&a, "lv0", NETNS_A_ADDRESS}, std::tuple{&b, "lv1", NETNS_B_ADDRESS}};
  for (const auto& [child, name, address] : ends) {
    const std::string device = name;
    if (!run(in_namespace_of(*child, "ip link set lo up")) ||
        !run(in_namespace_of(*child, "ip addr add " + std::string(address) + "/8 brd + dev " + device)) ||
        !run(in_namespace_of(*child, "ip link set " + device + " up"))) {
      return "cannot configure " + device;
    }
  }
  for (const auto& [child, name, address] : ends) {
    const std::string show = in_namespace_of(*child, std::string("ip -o link show dev ") + name);
    while (output_of(show).find("state UP") == std::string::npos) {
      if (Clock::now() > deadline) return std::string(name) + " did not come up";
      std::this_thread::sleep_for(10ms);
    }
  }
  return {};
}

}  // namespace

NetnsOutcome run_in_netns_pair(const NetnsSide& side_a, const NetnsSide& side_b,
                               std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  NetnsOutcome outcome;
  Child a(side_a);
  Child b(side_b);
  for (Child* child : {&a, &b}) {
    if (!child->wait_for([child] { return child->unshared(); }, deadline)) {
      outcome.setup_error = child->failure().empty() ? "child did not make its namespace" : child->failure();
      return outcome;
    }
  }
  if (outcome.setup_error = join(a, b, deadline); !outcome.setup_error.empty()) return outcome;

  b.go();
  if (!b.wait_for([&b] { return b.ready() || b.finished(); }, deadline)) {
    outcome.setup_error = "side B did not get ready";
    return outcome;
  }
  a.go();
  a.wait_for([&a] { return a.finished(); }, deadline);
  b.wait_for([&b] { return b.finished(); }, deadline);
  for (Child* child : {&a, &b}) {
    if (!child->finished())
      outcome.setup_error = "a side overran its time";
    else if (!child->failure().empty())
      outcome.setup_error = child->failure();
  }
  outcome.side_a = a.answer();
  outcome.side_b = b.answer();
  return outcome;
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool netns_pair_supported() {
  return ::geteuid() == 0 && run("command -v ip >/dev/null 2>&1 && command -v nsenter >/dev/null 2>&1");
}

void expect_netns_pair_runs_clean(const NetnsSide& side_a, const NetnsSide& side_b,
                                  std::chrono::milliseconds timeout) {
  const NetnsOutcome outcome = run_in_netns_pair(side_a, side_b, timeout);
  ASSERT_EQ(outcome.setup_error, "");
  EXPECT_EQ(outcome.side_a, "");
  EXPECT_EQ(outcome.side_b, "");
}

}  // namespace lumivane::testing
