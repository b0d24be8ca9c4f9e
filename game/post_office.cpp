#include "game/post_office.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/league_files.h"
#include "common/mail.h"
#include "common/numbers.h"
#include "common/text.h"
#include "door/colours.h"
#include "game/info.h"
#include "game/league_screen.h"
#include "game/pieces.h"

namespace dustmarrow {
namespace {

constexpr std::size_t kLetterLineLength = 76;
constexpr std::size_t kLineFieldWidth = 80;

std::array<std::string*, 5> LetterLines(MailRecord& letter) {
  return {&letter.Line1, &letter.Line2, &letter.Line3, &letter.Line4, &letter.Line5};
}
std::array<const std::string*, 5> LetterLines(const MailRecord& letter) {
  return {&letter.Line1, &letter.Line2, &letter.Line3, &letter.Line4, &letter.Line5};
}

void ShowChoiceLine(Visit& v, bool in_league) {
  if (in_league) {
    SendChoice(v, "          [", "S", "end Mail ", 12, 14);
    SendChoice(v, "[", "L", "ist Cowboys ", 12, 14);
    SendChoice(v, "[", "T", "o Another Town? ", 12, 14);
    v.ReadLine();
    return;
  }
  SendChoice(v, "                 [", "S", "end Mail ", 12, 14);
  SendChoice(v, "[", "L", "ist Cowboys? ", 12, 14);
  v.ReadLine();
}

void ShowLetterHead(Visit& v, const MailRecord& letter) {
  v.Line();
  v.Send(" Date", kBrightBlue);
  v.Send(": ", kBrightGreen);
  v.Send(letter.SentOn, kBrightCyan);
  v.SendLine();
  v.Send(" From", kBrightBlue);
  v.Send(": ", kBrightGreen);
  v.Send(JoinNames(letter.FromFirst, letter.FromLast), kBrightCyan);
  v.SendLine();
  v.Send(" To", kBrightBlue);
  v.Send(":   ", kBrightGreen);
  v.Send(JoinNames(letter.ToCowboyFirst, letter.ToCowboyLast), kBrightCyan);
  v.SendLine();
}

void ShowLetter(Visit& v, const MailRecord& letter, int counter) {
  v.ClearScreen();
  v.Line();
  v.Send("           From The Dustmarrow Mail #", kBrightBlue);
  v.Send(AmountText(counter), kBrown);
  v.SendLine();
  v.Line();
  v.Send(" Date ", kBrightBlue);
  v.Send(": ", kBrightGreen);
  v.Send(letter.SentOn, kBrightCyan);
  v.SendLine();
  v.Send(" From ", kBrightBlue);
  v.Send(": ", kBrightGreen);
  v.Send(JoinNames(letter.FromFirst, letter.FromLast), kBrightCyan);
  v.SendLine();
  v.Send(" To    ", kBrightBlue);
  v.Send(": ", kBrightGreen);
  v.Send(JoinNames(letter.ToCowboyFirst, letter.ToCowboyLast), kBrightCyan);
  v.SendLine();
  v.Line();
  for (const std::string* line : LetterLines(letter)) {
    v.Send(*line, kBrightWhite);
    v.SendLine();
  }
  v.Line();
}

// The letter goes into the record chosen before the send question while that is still open for
// it; another node may have stored a letter there meanwhile, and then the first record open now
// takes it. The check and the write are one section, so no letter lands on another.
void StoreLetter(Visit& v, MailSlot slot, const MailRecord& letter) {
  const Visit::WriteSection section(v);
  const std::int64_t count = v.Mail->Count();
  const bool still_open =
      slot.number == count + 1 ||
      (slot.number <= count && IsFreeMail(DecodeMail(v.Mail->Read(slot.number))));
  if (!still_open) slot = FindMailSlot(*v.Mail);
  v.Mail->Write(slot.number, EncodeMail(letter));
}

// Record i, read inside a section so that a letter being stored there by another node is never
// met half written.
MailRecord ReadLetter(Visit& v, std::int64_t i) {
  const Visit::WriteSection section(v);
  return DecodeMail(v.Mail->Read(i));
}

}  // namespace

void SendMail(Visit& v) {
  const bool in_league = InLeague(v.GameDirectory());
  for (;;) {
    v.ClearScreen();
    v.Send("                   Mail to Another Cowboy", kBrightRed);
    v.SendLine();
    v.Line();
    ShowChoiceLine(v, in_league);
    const std::string choice = v.Choice();
    if (in_league && choice == "T") {
      SendLeagueMail(v);
      return;
    }
    if (choice == "L") {
      ListCowboys(v);
      return;
    }
    if (choice != "S") return;

    v.BlankLines(2);
    v.Send("     Cowboy Number to Send Mail To? ", kBrightWhite);
    const std::string& answer = v.Answer(kBrightRed);
    if (answer.empty()) return;
    // A number too large for a cowboy number is refused like any other that names nobody.
    const std::optional<std::int16_t> number = TypedWhole16(answer);
    if (number && *number == 0) return;
    if (!number || *number < 0 || *number > v.Players->PlayerCount()) {
      v.BlankLines(2);
      v.Send(" That Cowboy doesn't exist!!", kBrightRed);
      v.SendLine();
      v.PressEnter();
      continue;
    }

    const PlayerRecord addressee = v.Players->ReadPlayer(*number);
    MailRecord letter;
    letter.SentOn = v.Today();
    letter.FromFirst = v.CurrentPlayer.CowboyFirst;
    letter.FromLast = v.CurrentPlayer.CowboyLast;
    letter.ToUserFirst = addressee.UserFirst;
    letter.ToUserLast = addressee.UserLast;
    letter.ToCowboyFirst = addressee.CowboyFirst;
    letter.ToCowboyLast = addressee.CowboyLast;
    ShowLetterHead(v, letter);

    v.Send("                *** MAXIMUM of 76 characters per line ***", kBrightRed);
    v.SendLine();
    v.BlankLines(2);
    int k = 1;
    for (std::string* line : LetterLines(letter)) {
      v.Send(std::to_string(k++) + ":", kYellow);
      v.Send(" ", kBrightWhite);
      v.ReadLine();
      *line = PadCut(std::string_view(v.InputText).substr(0, kLetterLineLength), kLineFieldWidth);
    }

    MailSlot slot;
    {
      const Visit::WriteSection section(v);
      slot = FindMailSlot(*v.Mail);
    }
    // Kept on purpose: callers have always met this pause when their letter reuses a freed
    // record, and nowhere else.
    if (slot.reused) v.PressEnter();
    v.Line();
    v.Send(" Send this message [y/n]? ", kBrightRed);
    v.ReadLine();
    // Only a lone n cancels; "no" sends the letter as the game always has.
    if (v.InputText == "n" || v.InputText == "N") return;
    StoreLetter(v, slot, letter);
    v.Line();
    v.Send(" Message Sent....", kBrightMagenta);
    v.SendLine();
    v.Line();
    return;
  }
}

void DeliverMail(Visit& v) {
  const std::int64_t count = v.Mail->Count();
  int counter = 0;
  for (std::int64_t i = 1; i <= count; ++i) {
    const MailRecord letter = ReadLetter(v, i);
    if (TrimRight(letter.ToUserFirst) != TrimRight(v.CurrentPlayer.UserFirst) ||
        TrimRight(letter.ToUserLast) != TrimRight(v.CurrentPlayer.UserLast)) {
      continue;
    }
    ++counter;
    ShowLetter(v, letter, counter);
    if (counter > 1) v.PressEnter();
    v.PressEnter();
    // Only this caller's visit delivers his letters, and a letter's record is never chosen for
    // another while it holds one, so freeing it needs no second look.
    const Visit::WriteSection section(v);
    v.Mail->Write(i, EncodeMail(FreedMail()));
  }
}

}  // namespace dustmarrow
