#include "filters/charset_line.h"

namespace dustmarrow {
namespace {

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

std::optional<CursorReports::Position> CursorReports::AnswerIn(const EscapeToken& token) {
  if (token.kind != EscapeToken::Kind::kCsi || token.byte != 'R') return std::nullopt;
  // A row and a column of one to four digits each.
  const std::string_view parameters = token.parameters;
  const std::size_t semicolon = parameters.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::string_view numbers[] = {parameters.substr(0, semicolon),
                                      parameters.substr(semicolon + 1)};
  int values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (numbers[i].empty() || numbers[i].size() > kLongestNumber) return std::nullopt;
    for (const char digit : numbers[i]) {
      if (!IsDigit(static_cast<unsigned char>(digit))) return std::nullopt;
      values[i] = values[i] * 10 + (digit - '0');
    }
  }
  return Position{values[0], values[1]};
}

void CursorReports::Hold(unsigned char byte, std::string& passed) {
  if (!given_up_ && held_.size() < kLongestHeld) {
    held_ += static_cast<char>(byte);
    return;
  }
  // Too long for an answer: what was held, and the rest of the sequence as it comes, pass.
  given_up_ = true;
  passed += held_;
  held_.clear();
  passed += static_cast<char>(byte);
}

std::optional<CursorReports::Position> CursorReports::Add(unsigned char byte, std::string& passed) {
  const std::optional<EscapeToken> token = tokens_.Add(byte);
  if (!token) {
    Hold(byte, passed);
    return std::nullopt;
  }
  given_up_ = false;
  if (const std::optional<Position> answer = AnswerIn(*token)) {
    held_.clear();
    return answer;
  }
  passed += held_;
  held_.clear();
  // An ESC that broke off the sequence before it begins the next one, which may be an answer.
  if (tokens_.Pending()) {
    held_ += static_cast<char>(byte);
  } else {
    passed += static_cast<char>(byte);
  }
  return std::nullopt;
}

std::string CursorReports::TakeHeld() {
  tokens_.Reset();
  given_up_ = false;
  return std::exchange(held_, {});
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
