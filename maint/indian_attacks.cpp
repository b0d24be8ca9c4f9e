/*
 * Walks the player file once and carries out the standing orders: the damage is drawn, announced,
 * mailed to the victim and then taken off his strength. The sums and the letter come from
 * functions that touch no file, so the loop in IndianAttacks does all the reading and writing.
 */
#include "maint/indian_attacks.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/text.h"

namespace dustmarrow::maint {

// Both operands are widened before they are multiplied. Quickness 12 with roll 7 gives 120 + 35 +
// 5 = 160.
std::int64_t AttackDamage(std::int32_t quickness, int roll) {
  return 10 * static_cast<std::int64_t>(quickness) + 5 * static_cast<std::int64_t>(roll) + 5;
}

// With damage 160, strength 100 would fall to -60 and becomes 1, while strength 160 ends at
// exactly 0.
std::int32_t StrengthAfterAttack(std::int32_t strength, std::int64_t damage) {
  const std::int64_t left = static_cast<std::int64_t>(strength) - damage;
  if (left < 0) return 1;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(left, std::numeric_limits<std::int32_t>::max()));
}

MailRecord IndianNotice(const PlayerRecord& victim, std::int64_t damage, std::string_view today) {
  MailRecord notice;
  notice.SentOn = std::string(today);
  notice.FromFirst = "Chief";
  notice.FromLast = "Indian";
  // DeliverMail finds the addressee by these board names; the cowboy names below are for the
  // letter's heading.
  notice.ToUserFirst = victim.UserFirst;
  notice.ToUserLast = victim.UserLast;
  notice.ToCowboyFirst = victim.CowboyFirst;
  notice.ToCowboyLast = victim.CowboyLast;
  notice.Line1 = "";
  notice.Line2 = "         Somebody has hired us to try to kill YOU!!! ";
  notice.Line3 =
      "    We nearly wasted you and hit you down by " + std::to_string(damage) + " Strength!! ";
  notice.Line4 = "              Hahahahahahahahahahahahahahaha";
  notice.Line5 = "                There is no way to get us!!";
  return notice;
}

void IndianAttacks(PlayerFile& players, RecordFile& mail, std::string_view today,
                   RandomSource& random, Console& console) {
  const std::int64_t count = players.PlayerCount();
  for (std::int64_t c = 1; c <= count; ++c) {
    PlayerRecord victim = players.ReadPlayer(c);
    if (victim.IndiansHired != 1) continue;

    // Drawn after the test above, so cowboys without an order use up no random numbers.
    const std::int64_t damage = AttackDamage(victim.Quickness, RandomWhole(random, 11));
    const std::string name =
        std::string(Trim(victim.CowboyFirst)) + " " + std::string(Trim(victim.CowboyLast));
    console.Line(
        15, "Indians Attacking " + name + " and hit for " + std::to_string(damage) + " Strength!!");

    // The notice is stored before the order is cleared: a run killed in between leaves the order
    // standing, so the next run carries it out and sends a second notice; the other order would
    // have hurt the cowboy and lost his notice.
    mail.Write(FindMailSlot(mail).number, EncodeMail(IndianNotice(victim, damage, today)));

    victim.Strength = StrengthAfterAttack(victim.Strength, damage);
    // This also restarts the fourteen days after which the cowboy counts as old enough to remove.
    victim.LastOn = std::string(today);
    victim.IndiansHired = 0;
    players.WritePlayer(c, victim);
  }
}

}  // namespace dustmarrow::maint
