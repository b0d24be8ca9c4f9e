#include "door/visit.h"

#include <cerrno>
#include <cmath>

#include "common/text.h"
#include "common/text_file.h"

namespace dustmarrow {

Visit::Visit(Platform& platform, std::filesystem::path game_directory)
    : Local(platform.Terminal()), platform_(platform), directory_(std::move(game_directory)) {
  origin_epoch_ = platform_.SystemTime().EpochSeconds();
  origin_seconds_ = dustmarrow::SecondsOfDay(platform_.SystemTime().LocalTime(origin_epoch_));
}

Visit::~Visit() = default;

std::filesystem::path Visit::GameFile(std::string_view name) const {
  return directory_ / std::string(name);
}

std::filesystem::path Visit::InstallFile(std::string_view name) const {
  return FindIgnoringCase(directory_, name);
}

double Visit::SecondsOfDay() {
  return origin_seconds_ +
         static_cast<double>(platform_.SystemTime().EpochSeconds() - origin_epoch_);
}

std::string Visit::Today() {
  return DateText(platform_.SystemTime().Now());
}
std::string Visit::TimeNow() {
  return TimeText(platform_.SystemTime().Now());
}

void Visit::Send(std::string_view text, int colour) {
  OutText = text;
  SendText(colour);
}

void Visit::Line(std::string_view text) {
  OutText = text;
  SendLine();
}

void Visit::BlankLines(int count) {
  for (int i = 0; i < count; ++i) SendLine();
}

const std::string& Visit::Answer(int colour) {
  OutText.clear();
  SendText(colour);
  ReadLine();
  return InputText;
}

std::string Visit::Choice() const {
  return LastCharUpper(InputText);
}

void Visit::SendToCaller(std::string_view bytes) {
  if (setup_.LocalMode || !port_ || bytes.empty()) return;
  port_->Send(bytes);
}

void Visit::Echo(std::string_view bytes) {
  // The caller first: his echo has a line to cross, the sysop's copy only the local terminal.
  SendToCaller(bytes);
  Local.Print(bytes);
}

void Visit::LoadCurrent(const PlayerRecord& record, std::int64_t number) {
  CurrentPlayer = ToWorking(record);
  CurrentPlayer.LastOn.clear();
  CurrentRecord = number;
}

void Visit::SavePlayer() {
  if (CurrentRecord == 0 || !Players || saving_off_) return;
  // The visit holds its cowboy's on-line byte, so nobody else writes this record: the section
  // only keeps a reader from meeting it half written.
  const WriteSection section(*this);
  Players->WritePlayer(CurrentRecord, ToRecord(CurrentPlayer, Today()));
}

std::string Visit::MinutesLeftText() {
  return AmountText(std::floor((VisitEnd - SecondsOfDay()) / 60.0));
}

void Visit::PollKeyboard() {
  const std::string typed = platform_.Terminal().ReadAvailable();
  const std::int64_t now = platform_.MonotonicMillis();
  if (!typed.empty()) {
    // A sequence waiting for its rest is not timed out when more bytes have come, however long
    // the door was busy since its last look: a terminal writes a key's sequence at once, so that
    // pause was the door's own, and taking ESC [ A for the ESC key and two typed characters would
    // be worse than taking an ESC pressed just before another key for Alt with it.
    for (const char c : typed) keys_.Add(static_cast<unsigned char>(c));
    last_key_ms_ = now;
  } else if (keys_.Pending()) {
    keys_.Timeout(static_cast<int>(now - last_key_ms_));
  }
  while (const std::optional<KeyEvent> event = keys_.Next()) {
    switch (event->kind) {
      case KeyEvent::Kind::kCharacter:
        local_keys_ += static_cast<char>(event->character);
        break;
      case KeyEvent::Kind::kSysopKey:
        if (sysop_keys_armed_) RunSysopKey(event->key);
        break;
      case KeyEvent::Kind::kIgnored:
        break;
    }
  }
}

std::optional<unsigned char> Visit::NextLocalKey() {
  if (local_keys_.empty()) return std::nullopt;
  const auto key = static_cast<unsigned char>(local_keys_.front());
  local_keys_.erase(0, 1);
  return key;
}

void Visit::WaitForInput() {
  // The platform's wait returns at once while a signal is noted and not taken, so every wait
  // takes them first: a loop that runs no other guard (the credits box) still ends in order on a
  // request to stop or a hang-up, and no loop can spin on a flag nobody takes.
  SignalCheck();
  // A lone ESC needs a second look soon; otherwise a second's sleep is short enough for the idle
  // and time limits, which count whole seconds.
  platform_.Wait(keys_.Pending() ? KeyDecoder::kEscapeTimeoutMs / 2 : 1000);
}

int FailureCode(int error_number) {
  switch (error_number) {
    case ENOENT:
      return 53;  // File not found
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;  // Permission denied
    case ENODEV:
    case ENXIO:
    case ENAMETOOLONG:
    case EISDIR:
    case EINVAL:
    case ELOOP:
      return 64;  // Bad file name
    case ENOTDIR:
      return 76;  // Path not found
    case ENOSPC:
    case EDQUOT:
      return 61;  // Disk full
    case EMFILE:
    case ENFILE:
      return 67;  // Too many files
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EADDRNOTAVAIL:
      return 68;  // Device unavailable: the board's server for the door is not there
    default:
      return 75;  // Path/File access error
  }
}

}  // namespace dustmarrow
