// Every call on a caller's line goes through one seam, so that a test can fail a read, a write or
// a poll in process. What the door relies on whatever the line: a failure that means the caller
// has gone drops the carrier (the visit ends as for a hang-up, the cowboy saved), an interrupted
// call is made again, and any other failure is a PortError for the error trap.
#include "platform/line_calls.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux_platform.h"
#include "tests/platform/pty_helpers.h"

namespace dustmarrow {
namespace {

// Fails the next `times` calls of one kind on the line's descriptor (never an open, never the
// sysop's terminal or the signals' pipe), putting the previous hook back at the end.
class FailingCalls {
 public:
  FailingCalls() = default;
  ~FailingCalls() { SetLineCallHook(std::move(previous_)); }
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  void Fail(int descriptor, LineCall call, CallOutcome outcome, int times) {
    previous_ = SetLineCallHook([=, left = times](LineCall which, int on) mutable {
      if (which != call || on != descriptor || left == 0) return CallOutcome{};
      --left;
      return outcome;
    });
  }

 private:
  LineCallHook previous_;
};

// One kind of line, opened through the platform as start-up opens it; `far` is the caller's end.
struct OpenedLine {
  std::shared_ptr<void> far_end;  // what keeps the caller's end open, closed last
  std::unique_ptr<Platform> platform;
  std::unique_ptr<CallerLine> line;
  int descriptor = -1;  // the door's end, as the seam sees it
  int far = -1;
};

struct LineKind {
  const char* name;
  std::function<OpenedLine()> open;
};

const LineKind kKinds[] = {
    {"serial",
     [] {
       auto pty = std::make_shared<testing::PtyPair>();
       ::setenv("DUSTMARROW_COM1", pty->SlavePath().c_str(), 1);
       OpenedLine opened;
       opened.far_end = pty;
       opened.platform = MakeLinuxPlatform(PlatformOptions{true, 5000});
       LineRequest request;
       request.port = {"COM1", "COM1:9600,N,8,1", 0, 0};
       // The seam is told about every call: setting the fresh line's mode names its descriptor.
       int seen = -1;
       const LineCallHook previous = SetLineCallHook([&seen](LineCall call, int descriptor) {
         if (call == LineCall::kControl && seen < 0) seen = descriptor;
         return CallOutcome{};
       });
       opened.line = opened.platform->OpenCallerLine(request);
       SetLineCallHook(previous);
       opened.descriptor = seen;
       opened.far = pty->Master();
       ::unsetenv("DUSTMARROW_COM1");
       return opened;
     }},
    {"socket",
     [] {
       int ends[2];
       if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
       OpenedLine opened;
       opened.platform = MakeLinuxPlatform(PlatformOptions{true, 5000});
       LineRequest request;
       request.kind = LineRequest::Kind::kSocket;
       request.descriptor = ends[0];
       opened.line = opened.platform->OpenCallerLine(request);
       opened.descriptor = ends[0];
       opened.far = ends[1];
       opened.far_end = std::shared_ptr<void>(nullptr, [far = ends[1]](void*) { ::close(far); });
       return opened;
     }},
};

enum class Reaction {
  kGone,       // no error; the carrier is lost and the next wait ends at once
  kPortError,  // PortError; the line stays (the error trap may still tell the caller)
  kDone,       // the call was made again (or in pieces) and did its work
};

TEST(LineCalls, AFailingReadWriteOrPollEndsTheVisitInOrder) {
  const struct {
    const char* what;
    LineCall call;
    CallOutcome outcome;
    int times;
    Reaction reaction;
  } kCases[] = {
      {"a read that finds the far end gone", LineCall::kRead, {EIO}, 1, Reaction::kGone},
      {"a read that fails otherwise", LineCall::kRead, {EINVAL}, 1, Reaction::kPortError},
      {"an interrupted read", LineCall::kRead, {EINTR}, 3, Reaction::kDone},
      {"a read cut to one byte", LineCall::kRead, {0, 1}, 100, Reaction::kDone},
      {"a write that finds the far end gone", LineCall::kWrite, {EPIPE}, 1, Reaction::kGone},
      {"a write that fails otherwise", LineCall::kWrite, {ENOSPC}, 1, Reaction::kPortError},
      {"an interrupted write", LineCall::kWrite, {EINTR}, 3, Reaction::kDone},
      {"writes cut to one byte", LineCall::kWrite, {0, 1}, 100, Reaction::kDone},
      {"a look at the carrier that cannot be made", LineCall::kPoll, {ENOMEM}, 1, Reaction::kGone},
      {"an interrupted look at the carrier", LineCall::kPoll, {EINTR}, 3, Reaction::kDone},
  };
  for (const LineKind& kind : kKinds) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      OpenedLine opened = kind.open();
      ASSERT_GE(opened.descriptor, 0);
      CallerLine& line = *opened.line;
      testing::WriteAll(opened.far, "typed");
      // The caller's bytes are there to read before the read is failed.
      ASSERT_TRUE(testing::WokenBy(*opened.platform, "the caller's typing"));

      FailingCalls failing;
      failing.Fail(opened.descriptor, c.call, c.outcome, c.times);
      bool threw = false;
      std::string received;
      try {
        switch (c.call) {
          case LineCall::kRead:
            while (const std::optional<unsigned char> byte = line.Receive()) {
              received += static_cast<char>(*byte);
            }
            break;
          case LineCall::kWrite:
            line.Send("sent");
            break;
          default:
            static_cast<void>(line.CarrierDetect());
            break;
        }
      } catch (const PortError&) {
        threw = true;
      }

      switch (c.reaction) {
        case Reaction::kGone:
          EXPECT_FALSE(threw);
          EXPECT_FALSE(line.CarrierDetect());
          EXPECT_TRUE(testing::WokenBy(*opened.platform, "a line that has gone"));
          EXPECT_NO_THROW(line.Send("after"));
          break;
        case Reaction::kPortError:
          EXPECT_TRUE(threw);
          EXPECT_TRUE(line.CarrierDetect());
          break;
        case Reaction::kDone:
          EXPECT_FALSE(threw);
          EXPECT_TRUE(line.CarrierDetect());
          if (c.call == LineCall::kRead) {
            EXPECT_EQ(received, "typed");
          }
          if (c.call == LineCall::kWrite) {
            EXPECT_EQ(testing::ReadBytes(opened.far, 4), "sent");
          }
          break;
      }
    }
  }
}

// The wait for input is a poll too: one that cannot be made would return at once for ever, and
// the door would spin through the caller's whole time. The line is given up instead.
TEST(LineCalls, AWaitThatCannotBeMadeGivesTheLineUpInsteadOfSpinning) {
  for (const LineKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    OpenedLine opened = kind.open();
    FailingCalls failing;
    failing.Fail(opened.descriptor, LineCall::kPoll, {ENOMEM}, 1);
    EXPECT_TRUE(testing::WokenBy(*opened.platform, "the failed wait"));
    EXPECT_FALSE(opened.line->CarrierDetect());
  }
}

}  // namespace
}  // namespace dustmarrow
