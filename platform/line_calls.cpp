#include "platform/line_calls.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/linux_signals.h"
#include "platform/monotonic_millis.h"
#include "platform/platform.h"

namespace dustmarrow {
namespace {

LineCallHook& Hook() {
  static LineCallHook hook;
  return hook;
}

}  // namespace

LineCallHook SetLineCallHook(LineCallHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

CallOutcome line_calls::Ask(LineCall call, int descriptor) {
  const LineCallHook& hook = Hook();
  return hook ? hook(call, descriptor) : CallOutcome{};
}

void SendWhole(LineWatch& watch, const SendRules& rules, std::string_view bytes,
               const LineWriter& write, bool& stalled) {
  int limit = rules.first_limit_ms;
  std::int64_t deadline = MonotonicNowMillis() + limit;
  while (watch.Usable() && !bytes.empty()) {
    const long written = LineCalled(LineCall::kWrite, rules.descriptor, [&](std::size_t at_most) {
      return write(bytes.data(), std::min(bytes.size(), at_most));
    });
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      limit = rules.limit_ms;
      deadline = MonotonicNowMillis() + limit;
      stalled = false;
      continue;
    }
    const int error_number = written < 0 ? errno : EAGAIN;
    if (rules.gone(error_number)) {
      watch.hung_up = true;
      return;
    }
    if (error_number != EAGAIN && error_number != EWOULDBLOCK) {
      throw PortError("send to " + std::string(rules.name) + ": " + std::strerror(error_number));
    }
    // The board's hang-up ends the wait at once: a line held full must not keep the cowboy
    // unsaved for the whole limit.
    if (SignalFlags::Raised(SignalFlag::kHangUp)) {
      watch.hung_up = true;
      return;
    }
    if (SignalFlags::Raised(SignalFlag::kTerminate)) return;  // the visit is ending anyway
    const std::int64_t left = deadline - MonotonicNowMillis();
    if (left <= 0) {
      stalled = true;
      throw PortError("send to " + std::string(rules.name) + ": the line has taken nothing for " +
                      std::to_string((limit + 999) / 1000) + " seconds");
    }
    // Whatever wakes it, the next write says what happened: more room, or a hang-up.
    SignalFlags::WaitForRoom(rules.descriptor, left);
  }
}

}  // namespace dustmarrow
