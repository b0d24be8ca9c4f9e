// The one place where the caller's lines meet the system: every read, write, wait and setting of
// a serial port, a pseudo-terminal or a socket goes through LineCalled (retried when a signal
// interrupts it) or LineWaited (an interrupted wait has done its work: a signal is what it waits
// for besides the line). What each line makes of an error stays its own.
//
// A test can make any of these calls fail, or move fewer bytes, through SetLineCallHook, as it
// can the file calls through SetFileCallHook; the programs never set a hook.
//
// Also here: what the lines and the platform's wait share (LineWatch), the block a line reads
// into, and the one loop of a send that may stall.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "common/file_system.h"

namespace dustmarrow {

// The calls a hook sees.
enum class LineCall {
  kOpen,     // a serial device opened
  kRead,     // bytes taken off the line
  kWrite,    // bytes given to the line
  kPoll,     // a look at, or a wait for, the line (its carrier, room to send, input)
  kControl,  // the line's mode, flags or modem lines asked or set
};

// What a hook makes of one call, as for the file calls: fail it with `error` before the system
// sees it (EINTR is then retried like a real interruption), or let it through moving at most
// `at_most` bytes.
using LineCallHook = std::function<CallOutcome(LineCall call, int descriptor)>;

// Every later call on a caller's line asks `hook` first, with the descriptor it works on (-1 for
// an open); an empty hook lets every call through. Gives the hook it replaces.
LineCallHook SetLineCallHook(LineCallHook hook);

namespace line_calls {
CallOutcome Ask(LineCall call, int descriptor);
}

// Runs `call` (given the most bytes it may move) after asking the hook, again while a signal
// interrupts it; gives what it gave, with errno set when that is negative.
template <typename Call>
auto LineCalled(LineCall which, int descriptor, Call call) {
  for (;;) {
    const CallOutcome outcome = line_calls::Ask(which, descriptor);
    decltype(call(outcome.at_most)) result;
    if (outcome.error != 0) {
      errno = outcome.error;
      result = -1;
    } else {
      result = call(outcome.at_most);
    }
    if (result < 0 && errno == EINTR) continue;
    return result;
  }
}

// A wait (a poll with a timeout) through the hook, not retried: interrupted, it returns -1 with
// EINTR and its caller looks at the signals' flags.
template <typename Call>
auto LineWaited(int descriptor, Call call) {
  const CallOutcome outcome = line_calls::Ask(LineCall::kPoll, descriptor);
  if (outcome.error != 0) {
    errno = outcome.error;
    return decltype(call())(-1);
  }
  return call();
}

// What the platform's wait needs of the open line. Shared with the platform, so that a line that
// is closed or destroyed simply drops out of its wait.
struct LineWatch {
  int descriptor = -1;         // -1 once the line is closed
  bool hung_up = false;        // the other side hung up: no carrier, nothing more to wait for
  bool hang_up_woken = false;  // a wait has returned for the hang-up
  bool buffered = false;       // bytes read off the descriptor wait in the line: no need to wait

  bool Usable() const { return descriptor >= 0 && !hung_up; }
};

// Received bytes read off a line in one go and handed out one at a time: a read for every block
// that arrives instead of one for every byte, so that what a flood costs is its blocks. Its size
// is also the most a line holds beyond the kernel's own buffers.
class ReceivedBlock {
 public:
  static constexpr std::size_t kSize = 4096;

  bool Empty() const { return at_ == end_; }
  unsigned char Take() { return bytes_[at_++]; }
  // Where a read puts the next block; Filled says how much it brought.
  unsigned char* Space() { return bytes_; }
  void Filled(std::size_t count) {
    at_ = 0;
    end_ = count;
  }

 private:
  unsigned char bytes_[kSize];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// How one line sends, for SendWhole: what the lines differ in.
struct SendRules {
  std::string_view name;   // in the messages: "send to <name>: ..."
  int descriptor = -1;     // where the bytes go, and the wait for room watches
  int limit_ms = 0;        // how long the line may take nothing before the send gives up
  int first_limit_ms = 0;  // the same until this send's first progress
  // The failures that mean the other end has gone: the line then hangs up instead of failing.
  bool (*gone)(int error_number) = nullptr;
};

// The bytes a write of at most `size` of them moved, or -1 with errno set.
using LineWriter = std::function<long(const char* bytes, std::size_t size)>;

// Sends every byte through `write`, waiting for room while the line takes nothing, until all is
// sent, the line has gone (noted in `watch`, no error), or the visit is ending (a hang-up or a
// stop asked by signal: the caller is gone or the door is on its way out, the cowboy must be
// saved). Throws PortError when the line takes nothing for the limit, or fails otherwise;
// `stalled` says which way it ended.
void SendWhole(LineWatch& watch, const SendRules& rules, std::string_view bytes,
               const LineWriter& write, bool& stalled);

}  // namespace dustmarrow
