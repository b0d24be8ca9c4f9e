/*
 * Takes one caller from arrival to the menu; mail delivery and the news line read CurrentPlayer,
 * so both must come after LogOn.
 */
#include "game/sequence.h"

#include <string>

#include "common/text.h"
#include "door/title.h"
#include "game/logon.h"
#include "game/menu.h"
#include "game/post_office.h"

namespace dustmarrow {

void GameSequence(Visit& v) {
  v.EnterTown();
  TitleScreen(v);
  LogOn(v);
  DeliverMail(v);
  // Set before the menu, where RobBank counts it down and refuses at 0.
  v.RobAllowance = 1;
  v.ExpertMode = false;
  v.AppendNewsLine(v.Today() + " " + v.TimeNow() + " " +
                   std::string(Trim(v.CurrentPlayer.CowboyFirst)) + " " +
                   std::string(Trim(v.CurrentPlayer.CowboyLast)) + " Logged On.... ");
  MainMenu(v);
}

}  // namespace dustmarrow
