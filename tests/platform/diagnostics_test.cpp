// SPDX-License-Identifier: Apache-2.0
#include "platform/diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace lumivane {
namespace {

// Standard output piped into a reader that has gone (`lumivane | head -n 2`): after the
// start-up's ignore_broken_pipe the lines are lost and the program goes on.
TEST(DiagnosticsDeathTest, AReaderThatWentAwayNeverEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_DFL);
        ignore_broken_pipe();
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        ::close(ends[0]);
        if (::dup2(ends[1], STDOUT_FILENO) < 0) std::_Exit(3);
        print_diagnostic("[ArtNet] Listening on 0.0.0.0:6454");
        print_diagnostic("[System] External Link: Binary Mode Started -> 127.0.0.1:9000");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumivane
