#include "game/menu.h"

#include <string>
#include <string_view>

#include "common/league_files.h"
#include "door/colours.h"
#include "game/bank.h"
#include "game/bribe.h"
#include "game/casino.h"
#include "game/doctor.h"
#include "game/gun_fight.h"
#include "game/gun_shop.h"
#include "game/info.h"
#include "game/league_screen.h"
#include "game/news_screen.h"
#include "game/pieces.h"
#include "game/post_office.h"
#include "game/robbery.h"

namespace dustmarrow {
namespace {

struct Command {
  char key;
  std::string_view rest;  // the item text after the bracketed key
  void (*screen)(Visit&);
  bool new_page;             // the pager's count starts again before this line
  bool league_only = false;  // drawn and obeyed only in a town of a league
};

// The menu as drawn, top to bottom. The padded items keep the first five lines one width.
constexpr Command kCommands[] = {
    {'B', "ribe Indians to attack                   ", BribeIndians, false},
    {'C', "asino                                    ", Casino, false},
    {'D', "isplay stats'                            ", ShowStats, true},
    {'F', "ight Cowboys in Gun Fight                ", GunFight, false},
    {'G', "un Shop/Ammunition                       ", GunShop, false},
    {'H', "eal", Heal, true},
    {'K', "ill Yourself", CommitSuicide, false},
    {'L', "ist Cowboys", ListCowboys, false},
    {'N', "ews", ShowNews, false},
    {'O', "ther Cowboy Info", OtherCowboyInfo, true},
    {'P', "ost Office", SendMail, false},
    {'Q', "uit", QuitGame, false},
    {'R', "ob Bank", RobBank, true},
    {'S', "tore Gold (Bank)", BankScreen, false},
    {'T', "owns of the League", ShowLeague, false, true},
    {'X', "pert Mode", ToggleExpert, true},
    {'!', " Instructions", ShowInstructions, false},
};

// The order in which a command is compared with the keys; "?" is the redraw, which has no line.
constexpr std::string_view kTestOrder = "FBCDPGHKLNOQRSXT?!";

constexpr char kRedraw = '?';

constexpr bool EveryKeyHasItsLine() {
  for (const char key : kTestOrder) {
    bool found = key == kRedraw;
    for (const Command& command : kCommands) found = found || command.key == key;
    if (!found) return false;
  }
  return kTestOrder.size() == std::size(kCommands) + 1;
}
static_assert(EveryKeyHasItsLine());

// The title's letters take these colours in turn.
constexpr int kTitleColours[] = {9, 11, 10, 12, 13};

void DrawTitle(Visit& v) {
  // Blanks travel with the letter after them, so only letters move the colour on; the last
  // letter carries the one blank that ends the title.
  std::string piece(29, ' ');
  std::size_t letters = 0;
  const std::string& title = v.ProductName;
  for (std::size_t i = 0; i < title.size(); ++i) {
    piece += title[i];
    if (title[i] == ' ') continue;
    if (title.find_first_not_of(' ', i + 1) == std::string::npos) piece += ' ';
    v.Send(piece, kTitleColours[letters % std::size(kTitleColours)]);
    ++letters;
    piece.clear();
  }
  v.SendLine();
  v.Line();
}

void DrawMenu(Visit& v, bool in_league) {
  v.ClearScreen();
  DrawTitle(v);
  for (const Command& command : kCommands) {
    if (command.league_only && !in_league) continue;
    if (command.new_page) v.NewPage();
    ChoiceLine(v, "                [", std::string(1, command.key), command.rest, 12, 9);
  }
  v.Line();
}

const Command* CommandFor(char key) {
  for (const Command& command : kCommands) {
    if (command.key == key) return &command;
  }
  return nullptr;
}

}  // namespace

void MainMenu(Visit& v) {
  // Outside a league the menu is the game's own, line for line.
  const bool in_league = InLeague(v.GameDirectory());
  bool redraw = false;
  for (;;) {
    if (!v.ExpertMode || redraw) DrawMenu(v, in_league);
    redraw = false;
    v.Send(" Command? ", kBrightWhite);
    v.Answer(kBrightRed);
    const std::string command = v.Choice();
    if (command.size() != 1) continue;
    for (const char key : kTestOrder) {
      if (command[0] != key) continue;
      if (key == kRedraw) {
        redraw = true;
        break;
      }
      const Command* chosen = CommandFor(key);
      if (chosen->league_only && !in_league) continue;
      chosen->screen(v);
    }
  }
}

void ToggleExpert(Visit& v) {
  v.Line();
  if (!v.ExpertMode) {
    v.Line();
    v.Send(" Turning Xpert Mode On! ", kBrightWhite);
    v.SendLine();
    v.Line();
    v.ExpertMode = true;
  } else {
    v.Line();
    v.Send(" Turning Xpert Mode Off ", kBrightWhite);
    v.SendLine();
    v.ExpertMode = false;
    v.Line();
  }
}

void QuitGame(Visit& v) {
  v.Line();
  v.Send(" Are you Sure [", kBrightWhite);
  v.Send("y", kBrightRed);
  v.Send("/", kBrightWhite);
  v.Send("n", kBrightRed);
  v.Send("] ", kBrightWhite);
  v.ReadLine();
  if (v.Choice() == "Y") v.ExitToBBS();
}

}  // namespace dustmarrow
