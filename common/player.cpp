/*
 * Moves a cowboy between three forms: stored bytes, a record of integers and a working copy of
 * reals. Loading decodes and then converts; saving converts back, with rounding and limits, and
 * then encodes. Encoder and decoder each list the offsets, so a layout change must touch both.
 */
#include "common/player.h"

#include "common/bytes.h"
#include "common/text.h"

namespace dustmarrow {

std::string EncodePlayer(const PlayerRecord& r) {
  std::string b(kPlayerRecordLength, ' ');
  bytes::PutText(b, 0, 10, r.LastOn);
  bytes::PutText(b, 10, 15, r.UserFirst);
  bytes::PutText(b, 25, 15, r.UserLast);
  bytes::PutText(b, 40, 25, r.CowboyFirst);
  bytes::PutText(b, 65, 25, r.CowboyLast);
  bytes::PutInt16(b, 90, r.IndiansHired);
  bytes::PutInt32(b, 92, r.Gold);
  bytes::PutInt32(b, 96, r.Quickness);
  // The name has 30 bytes here against 40 in the guns file, so a longer gun name is cut when the
  // cowboy is saved.
  bytes::PutText(b, 100, 30, r.GunName);
  bytes::PutInt32(b, 130, r.Strength);
  bytes::PutInt32(b, 134, r.GunStrength);
  bytes::PutInt32(b, 138, r.Bank);
  return b;
}

PlayerRecord DecodePlayer(std::string_view input) {
  std::string b(input.substr(0, kPlayerRecordLength));
  b.resize(kPlayerRecordLength, '\0');
  PlayerRecord r;
  r.LastOn = bytes::GetText(b, 0, 10);
  r.UserFirst = bytes::GetText(b, 10, 15);
  r.UserLast = bytes::GetText(b, 25, 15);
  r.CowboyFirst = bytes::GetText(b, 40, 25);
  r.CowboyLast = bytes::GetText(b, 65, 25);
  r.IndiansHired = bytes::GetInt16(b, 90);
  r.Gold = bytes::GetInt32(b, 92);
  r.Quickness = bytes::GetInt32(b, 96);
  r.GunName = bytes::GetText(b, 100, 30);
  r.Strength = bytes::GetInt32(b, 130);
  r.GunStrength = bytes::GetInt32(b, 134);
  r.Bank = bytes::GetInt32(b, 138);
  return r;
}

bool IsFreeSlot(const PlayerRecord& r) {
  return Trim(r.UserFirst) == FreeMark && Trim(r.UserLast) == FreeMark;
}

// Not the opposite of IsFreeSlot: a record with "@" in just one of the two names is neither free
// nor a cowboy.
bool IsCowboy(const PlayerRecord& r) {
  return Trim(r.UserFirst) != FreeMark && Trim(r.UserLast) != FreeMark;
}

// Large amounts can change merely by being loaded and saved: 16,777,217 becomes 16,777,216 as a
// real and is stored that way.
WorkingPlayer ToWorking(const PlayerRecord& r) {
  WorkingPlayer p;
  p.LastOn = r.LastOn;
  p.UserFirst = r.UserFirst;
  p.UserLast = r.UserLast;
  p.CowboyFirst = r.CowboyFirst;
  p.CowboyLast = r.CowboyLast;
  p.IndiansHired = static_cast<Real>(r.IndiansHired);
  p.Gold = static_cast<Real>(r.Gold);
  p.Quickness = static_cast<Real>(r.Quickness);
  p.GunName = r.GunName;
  p.Strength = static_cast<Real>(r.Strength);
  p.GunStrength = static_cast<Real>(r.GunStrength);
  p.Bank = static_cast<Real>(r.Bank);
  return p;
}

// LastOn is left alone too; ToRecord takes the date from its caller, not from the working copy.
void MakeFreeSlot(WorkingPlayer& p) {
  const std::string free_mark(FreeMark);
  p.CowboyFirst = p.CowboyLast = free_mark;
  p.UserFirst = p.UserLast = free_mark;
  p.GunName = free_mark;
  p.Quickness = 0;
  p.Strength = 0;
  p.Gold = 0;
  p.GunStrength = 0;
  p.Bank = 0;
}

PlayerRecord ToRecord(const WorkingPlayer& p, std::string_view last_on) {
  PlayerRecord r;
  r.LastOn = std::string(last_on);
  r.UserFirst = p.UserFirst;
  r.UserLast = p.UserLast;
  r.CowboyFirst = p.CowboyFirst;
  r.CowboyLast = p.CowboyLast;
  r.IndiansHired = StoreInt16(p.IndiansHired);
  // A full 2,147,483,647 becomes 2,147,483,648 as a real, one past the field; the limit in
  // StoreInt32 brings it back instead of overflowing.
  r.Gold = StoreInt32(p.Gold);
  r.Quickness = StoreInt32(p.Quickness);
  r.GunName = p.GunName;
  r.Strength = StoreInt32(p.Strength);
  r.GunStrength = StoreInt32(p.GunStrength);
  r.Bank = StoreInt32(p.Bank);
  return r;
}

}  // namespace dustmarrow
