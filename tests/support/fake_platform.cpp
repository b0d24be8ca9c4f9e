#include "tests/support/fake_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/errors.h"

namespace dustmarrow {
namespace {

class FakeLine : public CallerLine {
 public:
  explicit FakeLine(FakeLineRecord& record) : record_(record) {}
  void Send(std::string_view bytes) override {
    if (record_.fail_sends) throw PortError("send: Input/output error");
    if (!record_.carrier) {  // a hung-up line swallows what is sent
      record_.lost += bytes;
      return;
    }
    record_.sent += bytes;
  }
  std::optional<unsigned char> Receive() override {
    if (record_.incoming.empty()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(record_.incoming.front());
    record_.incoming.erase(0, 1);
    return byte;
  }
  bool CarrierDetect() override { return record_.carrier; }
  void RaiseDtr() override { record_.dtr_raised = true; }
  void Close() override { record_.closed = true; }

 private:
  FakeLineRecord& record_;
};

}  // namespace

std::unique_ptr<CallerLine> MakeFakeLine(FakeLineRecord& record) {
  return std::make_unique<FakeLine>(record);
}

std::string FakeTerminal::ReadAvailable() {
  if (!present) return {};
  return std::exchange(keys_, {});
}

FakePlatform::FakePlatform() = default;

std::unique_ptr<CallerLine> FakePlatform::OpenLine(const PortRequest& request) {
  opened.push_back(request);
  if (open_error) {
    errno = *open_error;
    ThrowFileError("open", request.PortName);
  }
  if (open_port_error) throw PortError("cannot set up " + request.settings_text);
  return MakeFakeLine(line);
}

std::unique_ptr<CallerLine> FakePlatform::OpenCallerLine(const LineRequest& request) {
  if (request.kind == LineRequest::Kind::kSerialPort) return OpenLine(request.port);
  opened_lines.push_back(request);
  if (open_error) {
    errno = *open_error;
    ThrowFileError("open", "caller line");
  }
  if (open_port_error) throw PortError("cannot set up the caller's line");
  return MakeFakeLine(line);
}

void FakePlatform::After(double seconds, std::function<void()> action) {
  const std::int64_t at = NowMillis() + static_cast<std::int64_t>(seconds * 1000);
  auto it = scheduled_.begin();
  while (it != scheduled_.end() && it->at_ms <= at) ++it;
  scheduled_.insert(it, {at, std::move(action)});
}

bool FakePlatform::InputWaiting() const {
  return terminal.HasKeys() || !line.incoming.empty() || hang_up || terminate || resize;
}

void FakePlatform::MoveTo(std::int64_t ms) {
  const std::int64_t now = NowMillis();
  if (ms <= now) return;
  waited_ms += ms - now;
  const std::int64_t seconds = ms / 1000 - clock.EpochSeconds();
  clock.Advance(seconds);
  millis_ = ms % 1000;
}

void FakePlatform::Wait(int timeout_ms) {
  ++waits;
  if (on_wait) on_wait();
  if (InputWaiting()) {
    // Nothing a real door does between two waits takes this long; a loop that waits on and on
    // without taking what is waiting would spin at full speed on the real machine.
    if (++waits_at_once > 10000) {
      std::fprintf(stderr, "FakePlatform: the door spins on input or a signal it never takes\n");
      std::abort();
    }
    return;
  }
  waits_at_once = 0;
  // A door that waits more than a simulated day is looping where it should have ended.
  if (waited_ms > 24LL * 3600 * 1000) {
    std::fprintf(stderr, "FakePlatform: the door waited a whole simulated day\n");
    std::abort();
  }
  // Nothing to read and no time to pass: a door that keeps asking for that spins, and a spinning
  // door on this machine would never see its clock move.
  if (timeout_ms <= 0 && ++empty_waits_ > 1000) {
    std::fprintf(stderr, "FakePlatform: the door spins on waits of no time\n");
    std::abort();
  }
  if (timeout_ms > 0) empty_waits_ = 0;
  const std::int64_t deadline = NowMillis() + (timeout_ms > 0 ? timeout_ms : 0);
  if (!scheduled_.empty() && scheduled_.front().at_ms <= deadline) {
    Scheduled next = std::move(scheduled_.front());
    scheduled_.pop_front();
    MoveTo(next.at_ms);
    next.action();
    return;
  }
  MoveTo(deadline);
}

void FakePlatform::RunShell() {
  ++shells;
  if (shell_fails) {
    errno = ENOENT;
    ThrowFileError("start", "/bin/sh");
  }
  if (shell_action) shell_action();
}

}  // namespace dustmarrow
