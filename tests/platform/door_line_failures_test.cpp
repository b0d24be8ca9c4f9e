// The door over a real caller's line whose read, write or poll is made to fail through the line
// calls' seam: the visit ends in order, as for a hang-up when the caller has gone (the cowboy
// saved, no error logged) and in the error trap for any other failure (logged, saved).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <string>

#include "door/door_program.h"
#include "door/visit.h"
#include "platform/line_calls.h"
#include "platform/linux_platform.h"
#include "tests/platform/pty_helpers.h"
#include "tests/support/visit_harness.h"

namespace dustmarrow {
namespace {

// The fake machine in all but the caller's line, which is a real serial line on a
// pseudo-terminal: the door's clock and waits stay the test's, its line's calls are the system's.
class RealLinePlatform : public FakePlatform {
 public:
  RealLinePlatform() {
    ::setenv("DUSTMARROW_COM1", pty_.SlavePath().c_str(), 1);
    clock.Set({1989, 12, 21, 16, 34, 5});
  }
  ~RealLinePlatform() override { ::unsetenv("DUSTMARROW_COM1"); }

  std::unique_ptr<CallerLine> OpenCallerLine(const LineRequest& request) override {
    opened_lines.push_back(request);
    return linux_->OpenCallerLine(request);
  }

 private:
  testing::PtyPair pty_;
  std::unique_ptr<Platform> linux_ = MakeLinuxPlatform(PlatformOptions{true, 5000});
};

TEST(DoorLineFailures, EachFailureOfTheLineEndsTheVisitInOrder) {
  const struct {
    const char* what;
    LineCall call;
    int error;
    int status;
    bool logged;  // an error-trap line in dustm.err
  } kCases[] = {
      {"a send to a caller who has gone", LineCall::kWrite, EPIPE, 0, false},
      {"a send that fails otherwise", LineCall::kWrite, ENOSPC, 1, true},
      {"a read from a caller who has gone", LineCall::kRead, EIO, 0, false},
      {"a read that fails otherwise", LineCall::kRead, EINVAL, 1, true},
      {"a look at the carrier that cannot be made", LineCall::kPoll, ENOMEM, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    testing::VisitHarness h;
    RealLinePlatform platform;
    bool failing = false;
    const LineCallHook previous = SetLineCallHook([&failing, &c](LineCall call, int) {
      return failing && call == c.call ? CallOutcome{c.error} : CallOutcome{};
    });
    const int status =
        RunDoor(platform, OwnStart(h.WriteDoorFiles()), h.dir.Path(), [&failing](Visit& v) {
          failing = true;
          v.Line("Howdy");
          v.ReadLine();
        });
    SetLineCallHook(previous);
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(platform.opened_lines.size(), 1u) << "the door's caller is on the real line";
    const std::string log = h.dir.Exists("dustm.err") ? h.dir.Read("dustm.err") : "";
    EXPECT_EQ(log.find("Dustmarrow ERROR") != std::string::npos, c.logged) << log;
    if (!c.logged) {
      EXPECT_NE(platform.terminal.output.find("Carrier Dropped - Returning to Boothollow"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dustmarrow
