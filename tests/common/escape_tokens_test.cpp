/*
 * Feeds terminal bytes one at a time to an EscapeTokenizer and compares the tokens with tables of
 * short words. Tokens() drives a new tokenizer, turns each token into a word with Describe(), and
 * finally reports a pause through Timeout(), which may give up an unfinished sequence. Tests that
 * need the state in between, such as Pending() or Reset(), drive a tokenizer themselves. No real
 * time passes, since the caller states the length of the pause.
 */
#include "common/escape_tokens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dustmarrow {
namespace {

using Kind = EscapeToken::Kind;
constexpr int kTimeout = EscapeTokenizer::kEscapeTimeoutMs;

std::string Printable(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Without the unsigned cast a byte such as 0x82 could be negative where char is signed, and
    // would then pass for a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 27) {
      shown += "^[";
    } else if (byte < 32) {
      shown += '^';
      // Adding 64 gives the usual caret letter: Enter, 13, becomes 77, which is M. DEL is above
      // 126 and so is shown as <7f>.
      shown += static_cast<char>(byte + 64);
    } else if (byte > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02x>", byte);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}
std::string Printable(unsigned char byte) {
  // The view carries a length of one, so a zero byte is shown as ^@ and does not end the text.
  return Printable(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// A token as one short word, so that a table of expectations reads as the terminal's bytes do.
std::string Describe(const EscapeToken& token) {
  switch (token.kind) {
    case Kind::kText:
      return "text " + Printable(token.byte);
    case Kind::kEscape:
      return "escape";
    case Kind::kAlt:
      return "alt " + Printable(token.byte);
    case Kind::kCsi:
      // Intermediate bytes stay with the parameters, and empty parameters still leave both
      // separating blanks. That is why the tables expect "csi  A" with two spaces.
      return "csi " + std::string(token.parameters) + " " + Printable(token.byte);
    case Kind::kSs3:
      return "ss3 " + std::string(token.parameters) + " " + Printable(token.byte);
    case Kind::kConsole:
      return "console " + Printable(token.byte);
    case Kind::kBroken:
      // A breaker is named only when the interrupting byte was used up with the sequence. An ESC
      // that interrupts begins the next sequence, so it is not reported here.
      return "broken " + Printable(token.sequence) +
             (token.breaker ? " by " + Printable(*token.breaker) : "");
    case Kind::kTooLong:
      // Only the count and the final byte are shown, since the token does not promise the whole of
      // an over-long sequence.
      return "too long " + std::to_string(token.length) + " " + Printable(token.byte);
  }
  return "?";
}

// Every token the bytes give, then what a pause of `pause_ms` gives up.
std::vector<std::string> Tokens(std::string_view bytes, int pause_ms = 0) {
  EscapeTokenizer tokenizer;
  std::vector<std::string> tokens;
  for (const char c : bytes) {
    // Each byte completes at most one token. With ESC ESC x the second ESC releases the first as
    // "escape" and itself waits, so that x makes "alt x".
    if (const auto token = tokenizer.Add(static_cast<unsigned char>(c))) {
      tokens.push_back(Describe(*token));
    }
  }
  if (const auto token = tokenizer.Timeout(pause_ms)) tokens.push_back(Describe(*token));
  return tokens;
}

using Words = std::vector<std::string>;

TEST(EscapeTokenizer, CutsTheSequencesTerminalsSend) {
  struct {
    const char* name;
    const char* bytes;
    Words tokens;
  } const kCases[] = {
      {"text", "a\r\x7f\xc3", {"text a", "text ^M", "text <7f>", "text <c3>"}},
      {"a cursor key", "\x1b[A", {"csi  A"}},
      {"with a modifier", "\x1b[1;5C", {"csi 1;5 C"}},
      {"private parameters and an intermediate", "\x1b[?25 q", {"csi ?25  q"}},
      {"a function key", "\x1b[15~", {"csi 15 ~"}},
      {"a single shift", "\x1bOQ", {"ss3  Q"}},
      {"a single shift with a modifier", "\x1bO2Q", {"ss3 2 Q"}},
      {"the Linux console's F2", "\x1b[[B", {"console B"}},
      {"a bracket after parameters is a final byte", "\x1b[1[", {"csi 1 ["}},
      {"Alt with a letter",
       "\x1b"
       "d",
       {"alt d"}},
      {"Alt with a control character", "\x1b\x04", {"alt ^D"}},
      {"ESC twice", "\x1b\x1bx", {"escape", "alt x"}},
      {"keys one after another", "\x1b[A\x1bOBz", {"csi  A", "ss3  B", "text z"}},
      {"a console key, then a control sequence", "\x1b[[B\x1b[1;2A", {"console B", "csi 1;2 A"}},
      {"a control sequence broken by Enter", "\x1b[1\rq", {"broken ^[[1 by ^M", "text q"}},
      {"a single shift broken by 8-bit text", "\x1bO\x82", {"broken ^[O by <82>"}},
      {"a console key broken by DEL", "\x1b[[\x7f", {"broken ^[[[ by <7f>"}},
      {"broken by the next ESC", "\x1b[12\x1b[B", {"broken ^[[12", "csi  B"}},
      {"a console key broken by the next ESC",
       "\x1b[[\x1b"
       "d",
       {"broken ^[[[", "alt d"}},
  };
  for (const auto& c : kCases) {
    // A second bracket means a console key only directly after ESC [; after a parameter, as in ESC
    // [1[, it is an ordinary final byte. The literals split before a d are needed because d is a
    // hex digit and would be read into the \x1b escape.
    EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.name;
  }
}

// The reader's own clock decides when an unfinished sequence is given up; a pause shorter than
// the timeout, as between two reads of one key, changes nothing.
TEST(EscapeTokenizer, AnUnfinishedSequenceWaitsForItsTimeout) {
  struct {
    const char* bytes;
    int pause_ms;
    Words tokens;
  } const kCases[] = {
      {"\x1b", kTimeout - 1, {}},
      {"\x1b", kTimeout, {"escape"}},
      {"\x1b[", kTimeout, {"broken ^[["}},
      {"\x1b[1;", kTimeout, {"broken ^[[1;"}},
      {"\x1b[[", kTimeout, {"broken ^[[["}},
      {"\x1bO", kTimeout, {"broken ^[O"}},
      {"ab", 1000, {"text a", "text b"}},
      {"\x1b[A", 1000, {"csi  A"}},
  };
  for (const auto& c : kCases) {
    // The limit is inclusive: one millisecond less gives nothing, and exactly the timeout gives
    // the sequence up. A lone ESC then counts as the Escape key, while anything longer is reported
    // as broken. With nothing pending, even a long pause adds no token.
    EXPECT_EQ(Tokens(c.bytes, c.pause_ms), c.tokens) << Printable(c.bytes) << " " << c.pause_ms;
  }

  const std::string key = "\x1b[1;5A";
  // The key has six bytes, so splits 1 to 5 leave at least one byte on each side of the pause.
  for (std::size_t split = 1; split < key.size(); ++split) {
    EscapeTokenizer tokenizer;
    for (const char b : key.substr(0, split)) EXPECT_FALSE(tokenizer.Add(b));
    EXPECT_FALSE(tokenizer.Timeout(kTimeout - 1));
    EXPECT_TRUE(tokenizer.Pending());
    std::optional<EscapeToken> token;
    // Each call overwrites the token, so what remains is the answer to the final byte, the one
    // that completes the key.
    for (const char b : key.substr(split)) token = tokenizer.Add(b);
    ASSERT_TRUE(token) << split;
    EXPECT_EQ(Describe(*token), "csi 1;5 A") << split;
    EXPECT_EQ(token->sequence, key);
    EXPECT_EQ(token->length, key.size());
    EXPECT_FALSE(tokenizer.Pending());
  }
}

// However long a sequence, it costs the same few bytes and still goes whole: the next byte after
// it reads as ever, and the token says how many bytes it took.
TEST(EscapeTokenizer, AnOverLongSequenceIsCountedNotKept) {
  // The limit is tested from both sides: exactly this many parameter bytes still make a normal
  // token, and one more makes it too long. The length then is two bytes of introducer, the limit
  // plus one, and the final byte, hence the limit plus 4.
  const std::string most(EscapeTokenizer::kMostParameters, '1');
  const std::string sevens(EscapeTokenizer::kMostParameters, '7');
  struct {
    std::string bytes;
    Words tokens;
  } const kCases[] = {
      {"\x1b[" + most + "~x", {"csi " + most + " ~", "text x"}},
      {"\x1b[" + most + "1~x", {"too long " + std::to_string(most.size() + 4) + " ~", "text x"}},
      {"\x1b[" + std::string(100000, ';') + "R\r", {"too long 100003 R", "text ^M"}},
      {"\x1bO" + std::string(40, '2') + "Qy", {"too long 43 Q", "text y"}},
      {"\x1b[" + std::string(40, '7') + "\x1b[A", {"broken ^[[" + sevens, "csi  A"}},
      {"\x1b[" + std::string(40, '7') + "\rz", {"broken ^[[" + sevens + " by ^M", "text z"}},
  };
  for (const auto& c : kCases) {
    // A broken over-long sequence shows its introducer and only the first parameter bytes up to
    // the limit, so the 40 sevens are cut to the length of `sevens`.
    EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.bytes.size();
  }

  // Left unfinished, it is given up at the timeout like a short one.
  EscapeTokenizer tokenizer;
  for (const char b : "\x1b[" + std::string(500, '9')) tokenizer.Add(static_cast<unsigned char>(b));
  const std::optional<EscapeToken> given_up = tokenizer.Timeout(kTimeout);
  ASSERT_TRUE(given_up);
  EXPECT_EQ(given_up->kind, Kind::kBroken);
  // The count covers all the bytes taken, 2 + 500, although the text kept is bounded by the next
  // check.
  EXPECT_EQ(given_up->length, 502u);
  EXPECT_LE(given_up->sequence.size(), EscapeTokenizer::kMostParameters + 2);
}

TEST(EscapeTokenizer, ResetForgetsASequenceBegun) {
  EscapeTokenizer tokenizer;
  for (const char b : "\x1b[" + std::string(40, '1')) tokenizer.Add(static_cast<unsigned char>(b));
  tokenizer.Reset();
  EXPECT_FALSE(tokenizer.Pending());
  std::vector<std::string> tokens;
  // Without the reset, this A would end the old sequence as "too long 43 A": two bytes of
  // introducer, 40 digits and the A.
  for (const char b : std::string("A\x1b[B")) {
    if (const auto token = tokenizer.Add(static_cast<unsigned char>(b))) {
      tokens.push_back(Describe(*token));
    }
  }
  // Nothing of the long one it forgot counts against the next.
  EXPECT_EQ(tokens, (Words{"text A", "csi  B"}));
}

}  // namespace
}  // namespace dustmarrow
