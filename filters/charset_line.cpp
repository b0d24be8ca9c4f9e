#include "filters/charset_line.h"

namespace dustmarrow {
namespace {

constexpr unsigned char kEscape = 27;

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

std::optional<Charset> CharsetNamed(std::string_view name) {
  if (name == "cp437") return Charset::kCp437;
  if (name == "utf8") return Charset::kUtf8;
  if (name == "auto") return Charset::kAuto;
  return std::nullopt;
}

void CursorReports::GiveUp(std::string& passed) {
  passed += held_;
  held_.clear();
}

std::optional<CursorReports::Position> CursorReports::Add(unsigned char byte, std::string& passed) {
  if (byte == kEscape) {
    // An ESC always begins afresh; what was held before it was no answer.
    GiveUp(passed);
    held_.assign(1, static_cast<char>(byte));
    stage_ = Stage::kEscape;
    return std::nullopt;
  }
  if (held_.empty()) {
    passed += static_cast<char>(byte);
    return std::nullopt;
  }
  held_ += static_cast<char>(byte);
  switch (stage_) {
    case Stage::kEscape:
      if (byte != '[') break;
      stage_ = Stage::kBracket;
      return std::nullopt;
    case Stage::kBracket:
      if (!IsDigit(byte)) break;
      stage_ = Stage::kRow;
      position_ = {byte - '0', 0};
      digits_ = 1;
      return std::nullopt;
    case Stage::kRow:
      if (byte == ';') {
        stage_ = Stage::kColumn;
        digits_ = 0;
        return std::nullopt;
      }
      if (!IsDigit(byte) || digits_ == kLongestNumber) break;
      position_.row = position_.row * 10 + (byte - '0');
      ++digits_;
      return std::nullopt;
    case Stage::kColumn:
      if (byte == 'R' && digits_ > 0) {
        held_.clear();
        return position_;
      }
      if (!IsDigit(byte) || digits_ == kLongestNumber) break;
      position_.column = position_.column * 10 + (byte - '0');
      ++digits_;
      return std::nullopt;
  }
  GiveUp(passed);
  return std::nullopt;
}

CharsetLine::CharsetLine(std::unique_ptr<CallerLine> line, Charset charset,
                         bool drop_cursor_reports, std::string unread)
    : FilterLine(std::move(line)),
      utf8_(charset == Charset::kUtf8),
      drop_cursor_reports_(drop_cursor_reports),
      unread_(std::move(unread)) {}

void CharsetLine::Send(std::string_view bytes) {
  if (!utf8_) return Wrapped().Send(bytes);
  encoded_.clear();
  AppendUtf8Text(bytes, encoded_);
  Wrapped().Send(encoded_);
}

std::optional<unsigned char> CharsetLine::NextRaw() {
  if (unread_.empty()) return Wrapped().Receive();
  const auto byte = static_cast<unsigned char>(unread_.front());
  unread_.erase(0, 1);
  return byte;
}

void CharsetLine::Decode(unsigned char byte) {
  if (utf8_) {
    decoder_.Add(byte, decoded_);
  } else {
    decoded_ += static_cast<char>(byte);
  }
}

std::optional<unsigned char> CharsetLine::Receive() {
  // Bytes are taken off the line until one comes out whole: the rest of a character or of an
  // answer may still be on its way, and then nothing is waiting yet.
  while (decoded_.empty()) {
    const std::optional<unsigned char> byte = NextRaw();
    if (!byte) return std::nullopt;
    if (!drop_cursor_reports_) {
      Decode(*byte);
      continue;
    }
    std::string passed;
    reports_.Add(*byte, passed);
    for (const char c : passed) Decode(static_cast<unsigned char>(c));
  }
  const auto byte = static_cast<unsigned char>(decoded_.front());
  decoded_.erase(0, 1);
  return byte;
}

}  // namespace dustmarrow
