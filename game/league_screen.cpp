/*
 * Shows the league ranking and takes letters to cowboys of other towns. Both screens first read
 * the imported standings and end with a notice when these cannot be read. That one copy serves the
 * whole screen, so a number the caller types is looked up in the same list he was shown. The
 * ranking adds this town's cowboys from the player file; a letter stays in memory until the caller
 * has answered the last question.
 */
#include "game/league_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/league_files.h"
#include "common/numbers.h"
#include "common/player.h"
#include "common/text.h"
#include "game/pieces.h"

namespace dustmarrow {
namespace {

// The prompt in SendLeagueMail states this limit in its own text, so the two have to change
// together.
constexpr std::size_t kLetterLineLength = 76;
constexpr std::size_t kLineFieldWidth = 80;

// league.dat as the last import wrote it; a damaged one shows a line and nothing of it.
std::optional<std::vector<LeagueTown>> OtherTowns(Visit& v) {
  // Held for the read alone and released on return, so no caller sitting at a prompt keeps the
  // section.
  const Visit::WriteSection section(v);
  return ReadLeagueStandings(v.GameDirectory());
}

// Pads on the left: "7" at width 5 becomes four blanks and the 7. Text already that wide comes
// back whole, which also keeps the unsigned subtraction from wrapping.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void Garbled(Visit& v) {
  v.Line();
  v.Send(" The wire from the other towns came through garbled. Try tomorrow.", 12);
  v.SendLine();
  v.Line();
  v.PressEnter();
}

}  // namespace

void ShowLeague(Visit& v) {
  const auto others = OtherTowns(v);
  if (!others) return Garbled(v);
  struct Entry {
    std::string name;
    std::string town;
    std::int32_t quickness;
    std::int32_t strength;
  };
  std::vector<Entry> entries;
  const std::int64_t count = v.Players->PlayerCount();
  for (std::int64_t n = 1; n <= count; ++n) {
    const PlayerRecord r = v.Players->ReadPlayer(n);
    if (IsCowboy(r)) {
      entries.push_back(
          {JoinNames(Trim(r.CowboyFirst), Trim(r.CowboyLast)), "(here)", r.Quickness, r.Strength});
    }
  }
  for (const LeagueTown& t : *others) {
    for (const LeagueCowboy& c : t.cowboys) {
      // A cowboy whose state is not empty is left out here and in the mail list alike.
      if (c.state.empty())
        entries.push_back({JoinNames(c.first, c.last), t.town, c.quickness, c.strength});
    }
  }
  // Quickest first, then strongest: 12/55 stands before 12/40, and both before 9/90. Full ties
  // keep the order of insertion, this town's cowboys ahead of the others.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.quickness != b.quickness) return a.quickness > b.quickness;
    return a.strength > b.strength;
  });
  v.ClearScreen();
  v.Line();
  v.Send("                      The Fastest Guns of the League", 12);
  v.SendLine();
  v.Send("                      ------------------------------", 14);
  v.SendLine();
  v.Line();
  v.Send("  Rank  Cowboy                      Town                Quick  Power", 9);
  v.SendLine();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    v.Send(Right(std::to_string(i + 1), 5) + ".  ", 12);
    v.Send(PadCut(e.name, 28), 11);
    v.Send(PadCut(e.town, 18), 10);
    v.Send(Right(std::to_string(e.quickness), 7), 15);
    v.Send(Right(std::to_string(e.strength), 7), 14);
    v.SendLine();
  }
  v.Line();
  for (const LeagueTown& t : *others) {
    v.Send("  " + PadCut(t.town, 30), 11);
    // Six silent nights still show the last word; from the seventh the count replaces it, in
    // another colour.
    v.Send(t.silent_nights >= 7 ? " silent for " + std::to_string(t.silent_nights) + " nights"
                                : " last word " + t.night,
           t.silent_nights >= 7 ? 8 : 10);
    v.SendLine();
  }
  v.Line();
  v.PressEnter();
}

void SendLeagueMail(Visit& v) {
  const auto others = OtherTowns(v);
  if (!others) return Garbled(v);
  v.BlankLines(2);
  for (std::size_t i = 0; i < others->size(); ++i) {
    v.Send(Right(std::to_string(i + 1), 4) + ". ", 12);
    v.Send((*others)[i].town, 11);
    v.SendLine();
  }
  v.Line();
  v.Send("     Town Number to Send Mail To? ", 15);
  const std::optional<std::int16_t> town = TypedWhole16(v.Answer(12));
  if (!town || *town < 1 || static_cast<std::size_t>(*town) > others->size()) return;
  const LeagueTown& to = (*others)[static_cast<std::size_t>(*town - 1)];
  // Pointers into `others`, which must outlive them. The numbers shown count this filtered list:
  // if the second of three cowboys is left out, the third is number 2.
  std::vector<const LeagueCowboy*> cowboys;
  for (const LeagueCowboy& c : to.cowboys) {
    if (c.state.empty()) cowboys.push_back(&c);
  }
  v.Line();
  for (std::size_t i = 0; i < cowboys.size(); ++i) {
    v.Send(Right(std::to_string(i + 1), 4) + ". ", 12);
    v.Send(JoinNames(cowboys[i]->first, cowboys[i]->last), 11);
    v.SendLine();
  }
  v.Line();
  v.Send("     Cowboy Number to Send Mail To? ", 15);
  const std::optional<std::int16_t> number = TypedWhole16(v.Answer(12));
  // Zero must be refused before the subtraction below; with an empty list every number is refused.
  if (!number || *number < 1 || static_cast<std::size_t>(*number) > cowboys.size()) return;
  const LeagueCowboy& addressee = *cowboys[static_cast<std::size_t>(*number - 1)];

  LeagueLetter letter;
  letter.address = to.address;
  MailRecord& m = letter.letter;
  m.SentOn = v.Today();
  m.FromFirst = v.CurrentPlayer.CowboyFirst;
  m.FromLast = v.CurrentPlayer.CowboyLast;
  m.ToCowboyFirst = addressee.first;
  m.ToCowboyLast = addressee.last;
  v.Line();
  v.Send(" To", 9);
  v.Send(":   ", 10);
  v.Send(JoinNames(m.ToCowboyFirst, m.ToCowboyLast) + " of " + to.town, 11);
  v.SendLine();
  v.Send("                *** MAXIMUM of 76 characters per line ***", 12);
  v.SendLine();
  v.BlankLines(2);
  // Lets one loop fill five separate fields. Of 80 characters typed the last 4 are dropped, then
  // the line is padded to the field's width.
  std::string* lines[5] = {&m.Line1, &m.Line2, &m.Line3, &m.Line4, &m.Line5};
  for (int k = 0; k < 5; ++k) {
    v.Send(std::to_string(k + 1) + ":", 14);
    v.Send(" ", 15);
    v.ReadLine();
    *lines[k] = PadCut(std::string_view(v.InputText).substr(0, kLetterLineLength), kLineFieldWidth);
  }
  v.Line();
  v.Send(" Send this message [y/n]? ", 12);
  v.ReadLine();
  // Only a lone n or N drops the letter; any other answer, an empty one included, sends it.
  if (v.InputText == "n" || v.InputText == "N") return;
  {
    // Opened after the last question, so the section covers just the append.
    const Visit::WriteSection section(v);
    AppendLeagueLetter(v.GameDirectory(), letter);
  }
  v.Line();
  v.Send(" Message Sent.... it rides out with tonight's mail.", 13);
  v.SendLine();
  v.Line();
}

}  // namespace dustmarrow
