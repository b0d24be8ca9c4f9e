// The night's Indian attacks: every cowboy whose record holds IndiansHired = 1 (a bribe placed in
// the door) is attacked once, loses strength, and finds a notice from the Indians in his mail.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/mail.h"
#include "common/player.h"
#include "common/random.h"
#include "maint/console.h"

namespace dustmarrow::maint {

// 10 x Quickness + 5 x r + 5, r from 0 to 10; worked out in 64 bits so that no quickness the
// file can hold overflows it.
std::int64_t AttackDamage(std::int32_t quickness, int roll);

// Strength less the damage; a result below 0 becomes 1 (exactly 0 stays 0). Held at the 32-bit
// limits, which only a negative damage (a negative quickness) can reach.
std::int32_t StrengthAfterAttack(std::int32_t strength, std::int64_t damage);

// The letter from "Chief" "Indian" that tells the victim what happened.
MailRecord IndianNotice(const PlayerRecord& victim, std::int64_t damage, std::string_view today);

// Attacks records 1 to PlayerCount in order, one random draw per attack, and prints one line for
// each. `today` is the date text written into the victims' LastOn and into the notices.
void IndianAttacks(PlayerFile& players, RecordFile& mail, std::string_view today,
                   RandomSource& random, Console& console);

}  // namespace dustmarrow::maint
