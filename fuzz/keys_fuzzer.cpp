// The sysop's keyboard decoder fed any bytes, with pauses between them. A pause is written into
// the input as 0xFE and its length (twice the next byte, in milliseconds); 0xFE 0xFE is the byte
// 0xFE itself, which no UTF-8 text holds but a broken terminal may send.
//
// Beyond not crashing: no byte gives more than one event, and a pause as long as the escape
// timeout leaves nothing waiting, so that a key cannot hang in the decoder.
//
// The caller's filter gets the same bytes (the pauses mean nothing to it): it never passes an ESC
// (so no sequence of the caller's reaches the game half dropped), and after any bytes at all an
// Enter still comes through as Enter.
//
// The tokenizer under both gets the same bytes and pauses: each byte is in exactly one token (in
// its length, or as the byte that broke a sequence off), and no token keeps more than a short
// sequence's bytes, however long the input.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/escape_tokens.h"
#include "door/caller_keys.h"
#include "door/keys.h"
#include "fuzz/require.h"

using dustmarrow::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dustmarrow::KeyDecoder decoder;
  dustmarrow::CallerKeys caller;
  dustmarrow::EscapeTokenizer tokenizer;
  std::size_t tokenized = 0;
  const auto count = [&](const std::optional<dustmarrow::EscapeToken>& token) {
    if (!token) return;
    tokenized += token->length + (token->breaker ? 1 : 0);
    Require(token->sequence.size() <= dustmarrow::EscapeTokenizer::kMostParameters + 4,
            "a token keeps no more than a short sequence");
    Require(token->length >= token->sequence.size(), "a token took what it keeps");
  };
  const auto to_caller = [&](std::uint8_t byte) {
    Require(caller.Add(byte) != std::optional<unsigned char>(27), "an ESC is never typed");
  };
  std::size_t added = 0;
  std::size_t events = 0;
  const auto drain = [&] {
    while (const auto event = decoder.Next()) {
      ++events;
      Require(event->kind != dustmarrow::KeyEvent::Kind::kSysopKey ||
                  static_cast<std::size_t>(event->key) < dustmarrow::kSysopKeyCount,
              "a sysop key is one of the six");
    }
    Require(events <= added, "no byte gives more than one event");
  };
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE && i + 1 < size) {
      ++i;
      if (data[i] != 0xFE) {
        const int pause_ms = 2 * data[i];
        decoder.Timeout(pause_ms);
        count(tokenizer.Timeout(pause_ms));
        drain();
        Require(pause_ms < dustmarrow::KeyDecoder::kEscapeTimeoutMs || !decoder.Pending(),
                "a pause of the escape timeout leaves nothing waiting");
        continue;
      }
    }
    decoder.Add(data[i]);
    count(tokenizer.Add(data[i]));
    to_caller(data[i]);
    ++added;
    drain();
  }
  decoder.Timeout(dustmarrow::KeyDecoder::kEscapeTimeoutMs);
  count(tokenizer.Timeout(dustmarrow::EscapeTokenizer::kEscapeTimeoutMs));
  Require(tokenized == added, "each byte is in exactly one token");
  drain();
  Require(!decoder.Pending(), "a pause of the escape timeout leaves nothing waiting");
  Require(caller.Add('\r') == std::optional<unsigned char>('\r'), "Enter is never swallowed");
  return 0;
}
