// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

#include "engine/receive_buffer_check.h"
#include "engine_fixture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

constexpr int STOCK_LIMIT = 212992;  // net.core.rmem_max on a stock Linux system
constexpr int ASKED = 8 * 1024 * 1024;

TEST(ReceiveBufferWarning, SaysWhenTheGrantIsWellBelowTheAsk) {
  struct Case {
    int granted;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {STOCK_LIMIT,
       "Receive buffer: the system granted 208 KiB of the 8 MiB asked for, so datagrams may be lost at high "
       "rates. To raise the limit: sudo sysctl -w net.core.rmem_max=8388608 (and in /etc/sysctl.d/ to keep "
       "it), then STOP and START."},
      {ASKED, std::nullopt},       // root gets what it asks for
      {ASKED / 2, std::nullopt},   // half is close enough
      {ASKED / 2 - 1024, "Receive buffer: the system granted 4095 KiB of the 8 MiB asked for, so datagrams may "
                         "be lost at high rates. To raise the limit: sudo sysctl -w net.core.rmem_max=8388608 "
                         "(and in /etc/sysctl.d/ to keep it), then STOP and START."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.granted);
    EXPECT_EQ(receive_buffer_warning(ASKED, c.granted), c.line);
  }
}

std::optional<long> system_receive_limit() {
  std::ifstream file("/proc/sys/net/core/rmem_max");
  long limit = 0;
  if (file >> limit) return limit;
  return std::nullopt;
}

// What one START logs about the receive buffer: run in a child process that gives up root
// first when asked to, since only the privileged may exceed the system's limit. The lines
// come back through a pipe; the child's own test assertions could not.
std::string buffer_lines_of_a_start(bool unprivileged, int asked) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "no pipe";
  std::fflush(nullptr);  // the child must not write the parent's buffered output again
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string answer;
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      answer = "cannot give up root";
    } else {
      testing::Wire wire;
      testing::FakeHost host;
      auto options = wire.options();
      options.receivers.artnet.receive_buffer_bytes = asked;
      {
        LumivaneEngine engine(host, options);
        engine.start_app("127.0.0.1", Protocol::ArtNet);
        host.pump_until([&] { return engine.is_running(); });
        engine.stop_app();
      }
      for (const auto& line : host.log_lines()) {
        if (line.starts_with("Receive buffer")) answer += line + "\n";
      }
    }
    [[maybe_unused]] const auto written = ::write(pipe_fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

// An ordinary user gets at most the system's limit (208 KiB on a stock system, far below the
// 8 MiB the receivers ask for): START says so once in the System Log, with the grant. A
// privileged run, which gets what it asks for, says nothing. The ask is moved above this
// machine's limit, whatever it is.
TEST(ReceiveBufferWarning, StartSaysOnceWhenAnUnprivilegedRunGetsASmallBuffer) {
  const auto limit = system_receive_limit();
  if (!limit || *limit > std::numeric_limits<int>::max() / 8) GTEST_SKIP() << "no usable net.core.rmem_max";
  const int asked = std::max(ASKED, static_cast<int>(*limit) * 4);
  const auto expected = receive_buffer_warning(asked, static_cast<int>(*limit));
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(buffer_lines_of_a_start(true, asked), *expected + "\n");
  if (::geteuid() == 0) {
    EXPECT_EQ(buffer_lines_of_a_start(false, asked), "");
  }
}

}  // namespace
}  // namespace lumivane
