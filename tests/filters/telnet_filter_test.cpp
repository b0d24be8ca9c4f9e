// Telnet on the caller's line: the protocol alone, over byte strings split at every position, and
// the line that carries it over another line.
#include "filters/telnet_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace dustmarrow {
namespace {

using namespace std::string_literals;

// Where to split an input: everywhere in a short one; near the ends and at steps in a long one,
// where every position would cost a quadratic time for nothing more.
std::vector<std::size_t> SplitPoints(std::size_t size) {
  std::vector<std::size_t> points;
  for (std::size_t at = 0; at <= size; ++at) {
    // The long cases have their delicate spot near the end: in one of 4111 bytes the last 40
    // positions begin at 4072 and so take in the escaped 255 at offset 4096. The subtraction
    // cannot wrap, because the loop stops at size.
    if (size <= 600 || at < 40 || size - at < 40 || at % 499 == 0) points.push_back(at);
  }
  return points;
}

// The data is what both Decode calls give together; a sequence still open at the end of the input
// adds nothing to it.
struct DecodeCase {
  const char* name;
  std::string from_line;
  std::string data;
};

// Cases with a zero byte carry the s suffix, because a string made from a plain literal would end
// at the first zero. Literals are broken after a hex escape when the next character is itself a
// hex digit: \xff followed by b would otherwise be read as one longer escape.
const DecodeCase kDecodeCases[] = {
    {"plain typing", "hello there", "hello there"},
    {"IAC IAC is the byte 255",
     "a\xff\xff"
     "b\xff\xff",
     "a\xff"
     "b\xff"},
    {"commands",
     "a\xff\xf1"
     "b\xff\xf6"
     "c\xff\xf9"
     "d\xff\xf3",
     "abcd"},
    {"negotiation",
     "\xff\xfd\x01x\xff\xfb\x1f"
     "y\xff\xfe\x03\xff\xfc\x18z",
     "xyz"},
    {"window size with an escaped 255 inside",
     "\xff\xfa\x1f\x00\x50\xff\xff\x19\xff\xf0"
     "Q"s,
     "Q"},
    {"terminal type", "\xff\xfa\x18\x00xterm-256color\xff\xf0Y"s, "Y"},
    {"environment",
     "\xff\xfa\x27\x00\x03USER\x01joe\xff\xf0"
     "N"s,
     "N"},
    {"CR NUL and CR LF are one Enter", "a\r\0b\r\nc\r"s, "a\rb\rc\r"},
    {"CR CR LF is two", "\r\r\n", "\r\r"},
    {"a lone LF and NUL stay data", "\n\0x"s, "\n\0x"s},
    {"CR around a command", "\r\xff\xf1\n", "\r"},
    {"typing among negotiation", "Y\xff\xfb\x01\r\0\xff\xfd\x03N\r\n"s, "Y\rN\r"},
    {"every other byte value",
     [] {
       // 0, 255 and CR are left out because their meaning in Telnet hangs on the bytes beside
       // them; other cases cover them.
       std::string bytes;
       for (int value = 1; value < 255; ++value) {
         if (value != '\r') bytes += static_cast<char>(value);
       }
       return bytes;
     }(),
     [] {
       std::string bytes;
       for (int value = 1; value < 255; ++value) {
         if (value != '\r') bytes += static_cast<char>(value);
       }
       return bytes;
     }()},
    // The library alone would inflate everything after this as compressed input.
    {"a caller announcing compression", "\xff\xfa\x56\xff\xf0hello", "hello"},
    // The library alone gives up on this past its buffer and hands the rest on as data.
    {"a subnegotiation longer than any buffer",
     "\xff\xfa\x18" + std::string(40000, 'a') + "\xff\xff\xff\xf0tail", "tail"},
    // The filter takes over from the library on the 4097th byte without an event; an escaped
    // 255 split there must not let the byte after it pass for the end of the subnegotiation.
    {"a long subnegotiation taken over between the two bytes of an escaped 255",
     "\xff\xfa\x18" + std::string(4093, 'a') + "\xff\xff\xf0hidden\xff\xf0tail", "tail"},
    {"a long subnegotiation taken over after an escaped 255",
     "\xff\xfa\x18" + std::string(4092, 'a') + "\xff\xff\xf0hidden\xff\xf0tail", "tail"},
    {"a sequence cut short at the end", "ok\xff", "ok"},
    {"a subnegotiation never ended",
     "ok\xff\xfa\x18"
     "abc",
     "ok"},
};

TEST(TelnetFilter, OnlyTheCallersDataReachesTheGameWhereverTheInputIsSplit) {
  for (const bool negotiate : {false, true}) {
    for (const DecodeCase& c : kDecodeCases) {
      for (const std::size_t at : SplitPoints(c.from_line.size())) {
        SCOPED_TRACE(std::string(c.name) + (negotiate ? ", negotiating" : "") + ", split at " +
                     std::to_string(at));
        // A new filter for each split, so that a half-read command or a pending CR cannot leak
        // into the next round.
        TelnetFilter filter(negotiate);
        std::string data = filter.Decode(std::string_view(c.from_line).substr(0, at));
        data += filter.Decode(std::string_view(c.from_line).substr(at));
        // Stops at the first split that goes wrong, as one fault would show at a great many
        // positions.
        ASSERT_EQ(data, c.data);
      }
    }
  }
}

TEST(TelnetFilter, WhatFollowsAnAttackIsReadAsPlainTelnetAgain) {
  TelnetFilter filter(false);
  // The whole subnegotiation disappears, the doubled 255 becomes one, and the three-byte offer
  // after b is removed, all within one call.
  EXPECT_EQ(filter.Decode("\xff\xfa\x56\xff\xf0"
                          "a\xff\xff"
                          "b\xff\xfb\x01"
                          "c"),
            "a\xff"
            "bc");
  // The same filter goes on, so this also shows that skipping a very long subnegotiation ends at
  // its IAC SE and that CR LF is folded again after it.
  EXPECT_EQ(filter.Decode("\xff\xfa\x18" + std::string(20000, 'x') +
                          "\xff\xf0"
                          "d\r\n"),
            "d\r");
  // The LF after the CR was already swallowed; nothing is pending that could affect this byte.
  EXPECT_EQ(filter.Decode("e"), "e");
}

TEST(TelnetFilter, DoublesEveryDataByte255AndChangesNothingElse) {
  const struct {
    std::string data;
    std::string to_line;
  } kCases[] = {
      {"Command? ", "Command? "},       {"\xff", "\xff\xff"},
      {"\xff\xff", "\xff\xff\xff\xff"}, {"a\r\nb\r\x1b[2J\xdb\xfe", "a\r\nb\r\x1b[2J\xdb\xfe"},
      {"\0\xff\0"s, "\0\xff\xff\0"s},
  };
  for (const bool negotiate : {false, true}) {
    TelnetFilter filter(negotiate);
    // A negotiating filter has its opening offers queued from construction. They are taken out
    // first, so that the last check sees only what Encode might have added.
    filter.TakeReplies();
    // Line ends go out as they are: unlike Decode, Encode neither joins CR LF nor adds a NUL after
    // a lone CR.
    for (const auto& c : kCases) EXPECT_EQ(filter.Encode(c.data), c.to_line);
    EXPECT_EQ(filter.TakeReplies(), "");
  }
}

TEST(TelnetFilter, OnASocketTheBoardHandedDownItNeverSpeaksFirstNorAnswers) {
  TelnetFilter filter(false);
  EXPECT_EQ(filter.TakeReplies(), "");
  // A negotiating filter would answer some of these; the request for option \x18, for one, draws
  // \xff\xfc\x18 in the next test.
  filter.Decode("\xff\xfd\x01\xff\xfd\x18\xff\xfb\x1f\xff\xfe\x03\xff\xf6\xff\xfa\x18\x01\xff\xf0");
  EXPECT_EQ(filter.TakeReplies(), "");
}

TEST(TelnetFilter, NegotiatingItOffersEchoAndGoAheadSuppressionAndAnswersRequests) {
  // Agreement or refusal of the filter's own offers gets no answer, since answering an answer
  // could go on forever. A request it does not support is declined (DO with WONT, WILL with DONT),
  // and eight-bit data is agreed to separately for each direction.
  const struct {
    const char* name;
    std::string from_client;
    std::string replies;
  } kCases[] = {
      {"agreement to the offers", "\xff\xfd\x01\xff\xfd\x03", ""},
      {"a refusal of echo", "\xff\xfe\x01", ""},
      {"an unknown request", "\xff\xfd\x18", "\xff\xfc\x18"},
      {"an offer of window sizes", "\xff\xfb\x1f", "\xff\xfe\x1f"},
      {"an offer to suppress go-ahead", "\xff\xfb\x03", "\xff\xfd\x03"},
      {"eight-bit data asked for", "\xff\xfd\x00\xff\xfb\x00"s, "\xff\xfb\x00\xff\xfd\x00"s},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TelnetFilter filter(true);
    // Taking the replies also empties them, so the later check sees only the answers to this
    // case's input.
    EXPECT_EQ(filter.TakeReplies(), "\xff\xfb\x01\xff\xfb\x03");
    EXPECT_EQ(filter.Decode(c.from_client), "");
    EXPECT_EQ(filter.TakeReplies(), c.replies);
  }
}

std::string ReceiveAll(CallerLine& line) {
  std::string received;
  while (const std::optional<unsigned char> byte = line.Receive())
    received += static_cast<char>(*byte);
  return received;
}

TEST(TelnetLine, CarriesTheGamesBytesOverAnyLine) {
  FakeLineRecord record;
  // The record is declared before the line that writes into it, so it outlives that line.
  TelnetLine line(MakeFakeLine(record), false);
  EXPECT_EQ(record.sent, "");

  record.incoming = "\xff\xfb\x01\xff\xfd\x03";
  // Receive does not return a negotiation byte or a placeholder: it uses up the waiting commands
  // and reports that no data came.
  EXPECT_FALSE(line.Receive()) << "only negotiation was waiting";
  EXPECT_EQ(record.incoming, "");

  // The doubled 255 becomes one, the window size disappears although it stands in the middle of
  // the typing, and CR NUL becomes CR.
  record.incoming = "J\xff\xff\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0o\r\0"s;
  EXPECT_EQ(ReceiveAll(line), "J\xffo\r");
  line.Send("\xdb\xff\r\n");
  EXPECT_EQ(record.sent, "\xdb\xff\xff\r\n");

  EXPECT_TRUE(line.CarrierDetect());
  record.carrier = false;
  EXPECT_FALSE(line.CarrierDetect());
  line.RaiseDtr();
  line.Close();
  EXPECT_TRUE(record.dtr_raised);
  EXPECT_TRUE(record.closed);
}

TEST(TelnetLine, NegotiatingItSendsItsOffersAtOnceAndItsAnswersBeforeTheNextOutput) {
  FakeLineRecord record;
  TelnetLine line(MakeFakeLine(record), true);
  EXPECT_EQ(record.sent, "\xff\xfb\x01\xff\xfb\x03");
  // Cleared so that the following checks see the answers without the offers.
  record.sent.clear();
  record.incoming = "\xff\xfd\x18Y";
  EXPECT_EQ(ReceiveAll(line), "Y");
  // The refusal went out while the bytes were being read, with no Send needed to push it.
  EXPECT_EQ(record.sent, "\xff\xfc\x18");
  line.Send("ok");
  EXPECT_EQ(record.sent, "\xff\xfc\x18ok");
}

}  // namespace
}  // namespace dustmarrow
