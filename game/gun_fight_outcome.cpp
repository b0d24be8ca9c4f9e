// The endings of a gun fight: the win, the loss, the break-off between rounds and the flight
// before the first shot, with the spoils, the records, the opponent's notice and the news.
//
// Each ending is settled (the spoils moved, both records and the notice written in one
// settlement, the news after them) before any line of its outcome is shown or the door waits for
// Enter, and a duel or a deadly counter attack settles before its own wait for Enter. The caller
// sees the same screens either way, but a hang-up, an idle caller or the time limit on those
// screens can no longer leave the winner's spoils saved while the beaten opponent keeps his gold
// and gun, nor let a beaten attacker keep his own. A file that fails during the settlement leaves
// both cowboys on disk and in memory as they were before it (door/settlement.h), so the error trap
// saves neither the spoils nor the loss of one side alone; a news line that fails only goes
// missing from the paper.
#include <cmath>
#include <string>

#include "common/mail.h"
#include "common/numbers.h"
#include "common/text.h"
#include "door/colours.h"
#include "door/settlement.h"
#include "game/gun_fight_steps.h"

namespace dustmarrow {
namespace {

std::string AttackerName(const Visit& v) {
  return JoinNames(v.CurrentPlayer.CowboyFirst, v.CurrentPlayer.CowboyLast);
}

Real Plus(Real value, double amount) {
  return ToReal(static_cast<double>(value) + amount);
}

// The winner takes the loser's gun only when it is the stronger one; his own old gun is lost.
bool TakeGun(WorkingPlayer& winner, WorkingPlayer& loser) {
  if (!(winner.GunStrength < loser.GunStrength)) return false;
  winner.GunName = std::string(TrimRight(loser.GunName));
  winner.GunStrength = loser.GunStrength;
  loser.GunName = "none";
  loser.GunStrength = 0;
  return true;
}

}  // namespace

void SettleWin(Visit& v, Fight& fight) {
  Settlement settlement(v);
  WorkingPlayer& me = v.CurrentPlayer;
  WorkingPlayer& him = v.Opponent;
  // Only a winner who was not already the quicker one gains a point.
  fight.quickness_gained = !(me.Quickness > him.Quickness);
  if (fight.quickness_gained) me.Quickness = Plus(me.Quickness, 1);
  if (me.Strength <= 0) me.Strength = 5;
  me.Strength = Plus(me.Strength, fight.StrengthTaken);
  fight.gun_taken = TakeGun(me, him);
  fight.GoldTaken = him.Gold;
  me.Gold = Plus(me.Gold, fight.GoldTaken);
  SendFightNotice(v, fight, NoticeType::AttackerWon, settlement);
  ResetBeaten(him);
  StoreFighters(v, settlement);
  // The trailing blank has always been part of this news line.
  settlement.News(AttackerName(v) + " Wasted " + OpponentName(v) + " in gunfight! ");
  settlement.Commit();
}

void ShowWin(Visit& v, const Fight& fight) {
  v.ClearScreen();
  v.Line();
  v.Send("           You Defeated ", kYellow);
  v.Send(OpponentName(v), kBrightRed);
  v.Send(" in", kYellow);
  v.Send(AmountText(fight.RoundCount), kBrightGreen);
  v.Send(" Rounds!! ", kYellow);
  v.SendLine();
  v.Line();
  v.Send("             You Stole ", kYellow);
  v.Send(PlainNumberText(fight.StrengthTaken), kBrightRed);
  v.Send(" Strength!!!!! ", kYellow);
  v.SendLine();
  v.Line();
  if (fight.quickness_gained) {
    v.Send("                You Increase 1 Quickness Point ", kBrightCyan);
    v.Send(AmountText(fight.StrengthTaken), kBrightRed);
    v.Send(" Power!! ", kBrightCyan);
    v.SendLine();
  }
  if (fight.gun_taken) {
    v.Line();
    v.Send("        You Stole a ", kYellow);
    v.Send(TrimRight(v.CurrentPlayer.GunName), kBrightMagenta);
    v.SendLine();
  }
  v.Line();
  v.Send("             You Stole", kYellow);
  v.Send(AmountText(fight.GoldTaken), kBrightRed);
  v.Send(" Gold!!!", kYellow);
  v.SendLine();
  v.Line();
  v.PressEnter();
}

void WinFight(Visit& v, Fight& fight) {
  SettleWin(v, fight);
  ShowWin(v, fight);
}

void SettleLoss(Visit& v, Fight& fight) {
  Settlement settlement(v);
  WorkingPlayer& me = v.CurrentPlayer;
  WorkingPlayer& him = v.Opponent;
  TakeGun(him, me);
  fight.GoldTaken = me.Gold;
  him.Gold = Plus(him.Gold, fight.GoldTaken);
  him.Strength = Plus(him.Strength, fight.StrengthTaken);
  // Unlike a winning attacker, the winning opponent always gains the point.
  him.Quickness = Plus(him.Quickness, 1);
  SendFightNotice(v, fight, NoticeType::AttackerLost, settlement);
  // The game has always stored the beaten attacker twice, first with his gold still on him and
  // then, at the exit, as beaten. Stored as beaten at once, the file ends the same, and nothing
  // that fails in between (the news line, the exit's own save) can leave him his gold.
  ResetBeaten(me);
  StoreFighters(v, settlement);
  settlement.News(AttackerName(v) + " Was Wasted By " + OpponentName(v) + " in gunfight!");
  settlement.Commit();
}

void ShowLoss(Visit& v) {
  v.ClearScreen();
  v.Line();
  v.Send(" You lost the gun fight! The damage is tooo much for you ",
         kBrightRed);  // "tooo" as always
  v.SendLine();
  v.Send("to handle!!!", kBrightRed);
  v.Send(" Good Luck Some Other Time!!! ", kBrightBlue);
  v.SendLine();
  v.Line(" ");
  v.PressEnter();
  v.Line();
  v.ExitToBBS();
}

void LoseFight(Visit& v, Fight& fight) {
  SettleLoss(v, fight);
  ShowLoss(v);
}

void BreakOff(Visit& v, Fight& fight) {
  {
    Settlement settlement(v);
    SendFightNotice(v, fight, NoticeType::AttackerRanOff, settlement);
    StoreFighters(v, settlement);
    settlement.Commit();
  }
  v.PressEnter();
}

void RunAway(Visit& v, Fight& fight) {
  WorkingPlayer& me = v.CurrentPlayer;
  v.ClearScreen();
  v.Line(" ");
  const int w = RandomWhole(v.Random(), 11);
  if (w > 5) {
    v.Send(" You Ran off safely!!! ", kBrightWhite);
    v.SendLine();
    v.Line();
    v.PressEnter();
    return;
  }
  fight.StrengthTaken =
      ToReal(static_cast<double>(v.Opponent.Quickness) * 10 + static_cast<double>(w) * 5 + 5);
  v.Send(" The Enemy Comes From Behind!!! ", kBrightRed);
  v.SendLine();
  v.Send("    A Counter Attack knocks You Down By", kBrightRed);
  v.Send(AmountText(fight.StrengthTaken), kBrightGreen);
  v.Send(" Strength!!!", kBrightRed);
  v.SendLine();
  AppendNewsAfterSettling(v, AttackerName(v) + " Ran from " + OpponentName(v) + " And Lost" +
                                 AmountText(fight.StrengthTaken));
  // A survivor's loss waits in CurrentPlayer for his next save; nothing else is written.
  me.Strength = Plus(me.Strength, -static_cast<double>(fight.StrengthTaken));
  v.Line();
  const bool killed = me.Strength <= 0;
  if (killed) SettleLoss(v, fight);
  v.PressEnter();
  if (killed) ShowLoss(v);
}

void ResetBeaten(WorkingPlayer& cowboy) {
  cowboy.Gold = 15;
  // Never below 1: the damage formulas divide by the attacker's Quickness. This also mends a
  // damaged record whose Quickness was 0 or below to begin with.
  cowboy.Quickness = Plus(cowboy.Quickness, -1);
  if (cowboy.Quickness < 1) cowboy.Quickness = 1;
  cowboy.Strength = 8;
}

void StoreFighters(Visit& v, Settlement& settlement) {
  // The attacker holds the opponent's on-line byte from the challenge on, so the copy read then
  // is still his record as it stands: nothing else has written it meanwhile.
  // The opponent's own LastOn goes back as it was read: a fight is not a visit of his.
  settlement.Player(v.OpponentRecord, ToRecord(v.Opponent, v.Opponent.LastOn));
  settlement.Current();
}

MailRecord FightNotice(Visit& v, const Fight& fight) {
  MailRecord notice;
  notice.SentOn = v.Today();
  notice.FromFirst = "Dustmarrow";
  notice.FromLast = "Central";
  notice.ToUserFirst = v.Opponent.UserFirst;
  notice.ToUserLast = v.Opponent.UserLast;
  notice.ToCowboyFirst = v.Opponent.CowboyFirst;
  notice.ToCowboyLast = v.Opponent.CowboyLast;
  const std::string attacker = AttackerName(v);
  // The texts are fixed: the won notice speaks of "your gun" and the lost one of "His Gun"
  // whether or not a gun changed hands.
  switch (fight.NoticeKind) {
    case NoticeType::AttackerWon:
      notice.Line1 =
          attacker + " Wasted you in" + AmountText(fight.RoundCount) + " Rounds of Combat";
      notice.Line2 = "        He Stole" + AmountText(fight.GoldTaken) + " Gold and your gun!";
      notice.Line3 = " ";
      notice.Line4 = "                   REVENGE TIME, heh?";
      notice.Line5 = " ";
      break;
    case NoticeType::AttackerLost:
      notice.Line1 = attacker + " Attacked You Stunningly!!";
      notice.Line2 = "                  You Stole His Gun";
      notice.Line3 = "  You stole" + AmountText(fight.GoldTaken) + " Gold And" +
                     AmountText(fight.StrengthTaken) + " Strength From him!!";
      notice.Line4 = "              You wasted the Idiot Cowboy";
      notice.Line5 = " ";
      break;
    case NoticeType::AttackerRanOff:
      notice.Line1 = attacker + " Attacked You Stunningly!!";
      notice.Line2 = " ";
      notice.Line3 = "       You Took a Little Damage Here and There";
      notice.Line4 = " ";
      notice.Line5 = "                  REVENGE TIME, heh?";
      break;
  }
  return notice;
}

void SendFightNotice(Visit& v, Fight& fight, NoticeType kind, Settlement& settlement) {
  fight.NoticeKind = kind;
  settlement.Letter(FightNotice(v, fight));
}

}  // namespace dustmarrow
