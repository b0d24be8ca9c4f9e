// The signals that end or disturb a visit, noted as flags that the door takes between two steps.
// A handler does nothing but set its flag; the door decides what the signal means for the visit.
#pragma once

#include <signal.h>

#include <cstdint>

namespace dustmarrow {

enum class SignalFlag {
  kHangUp,     // SIGHUP, or the local terminal went away
  kTerminate,  // SIGTERM, SIGINT, SIGQUIT
  kResize,     // SIGWINCH
};

// Installs the handlers for its lifetime (SIGPIPE ignored, so that a write to a hung-up line
// fails with EPIPE instead of ending the door) and puts the previous dispositions back after. The
// flags are the process's own: there is one SignalFlags at a time.
class SignalFlags {
 public:
  SignalFlags();
  ~SignalFlags();
  SignalFlags(const SignalFlags&) = delete;
  SignalFlags& operator=(const SignalFlags&) = delete;

  // True once for every run of arrivals since the last call.
  static bool Take(SignalFlag flag);
  // Whether the flag is raised, leaving it for the door to take.
  static bool Raised(SignalFlag flag);
  static bool AnyRaised();
  // Notes a hang-up that was seen some other way than by signal.
  static void Raise(SignalFlag flag);
  // A descriptor that becomes readable when a handler has run: a wait that polls it as well is
  // woken by a signal arriving after it looked at the flags, before it slept. -1 when the pipe
  // behind it could not be made.
  static int WakeDescriptor();
  // Empties it once the flags are to be looked at again.
  static void DrainWake();
  // Waits up to `millis` for `descriptor` to take output, or for a signal: the wait of a send
  // to a line that is full. The caller looks at the flags after it, before it waits again. With
  // `also_watched` (another line, the caller's) the wait ends too when that one hangs up or
  // closes; the result says whether it did.
  static bool WaitForRoom(int descriptor, std::int64_t millis, int also_watched = -1);

 private:
  struct sigaction previous_[6];
};

}  // namespace dustmarrow
