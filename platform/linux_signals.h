// The signals that end or disturb a visit, noted as flags that the door takes between two steps.
// A handler does nothing but set its flag; the door decides what the signal means for the visit.
#pragma once

#include <signal.h>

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
  // The signals that Wait must wake up for; it blocks them while it looks at the flags, so that
  // one arriving just before it sleeps is not missed.
  static sigset_t Watched();

 private:
  struct sigaction previous_[6];
};

}  // namespace dustmarrow
