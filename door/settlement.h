// Several writes that stand or fall together: the records one outcome changes at once (both
// fighters and the loser's notice, a bribe's order and its payment, a cowboy's end and his slot),
// and the line of the paper that tells of it.
//
//   Settlement settlement(v);            // the write section, the working copies kept
//   ... the outcome decided on CurrentPlayer and Opponent ...
//   settlement.Player(v.OpponentRecord, ToRecord(v.Opponent, v.Opponent.LastOn));
//   settlement.Current();
//   settlement.Letter(notice);
//   settlement.News(line);
//   settlement.Commit();
//
// Commit writes the records in the order given, except that a write that makes its file longer
// (a letter appended to the mail file) goes last: it is the one a full disk refuses, and as the
// last one its own failure needs nothing taken back but what the file layer puts back itself.
// The records it overwrites are kept as they were on disk before each write, and when a write
// fails every record written before it is written back, and the working copies are put back as
// they were when the settlement began: the exits then save the cowboy as a visit that ended just
// before the outcome would, never holding half of it. Only then does the failure go on to the
// error trap. The news line comes after every record, and its failure is only logged in
// dustm.err: the paper decides nothing, and the outcome stands.
//
// A settlement left without Commit (a screen that decided against it, or a failure while the
// outcome was worked out) puts the working copies back the same way and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mail.h"
#include "common/player.h"
#include "door/visit.h"

namespace dustmarrow {

class Settlement {
 public:
  explicit Settlement(Visit& v);
  ~Settlement();
  Settlement(const Settlement&) = delete;
  Settlement& operator=(const Settlement&) = delete;

  // Record n of the player file, the whole record.
  void Player(std::int64_t n, const PlayerRecord& record);
  // The visit's own cowboy as the working copy holds him at Commit, stored as SavePlayer stores
  // him (today's date).
  void Current();
  // A letter, into the record FindMailSlot gives at Commit.
  void Letter(const MailRecord& letter);
  // The paper's line about it, appended once every record is written.
  void News(std::string line);

  void Commit();

 private:
  struct Write {
    RecordFile* file;
    std::int64_t number;  // 0: the mail slot found at Commit
    std::string bytes;    // empty: the visit's cowboy, encoded at Commit
  };
  struct Done {
    RecordFile* file;
    std::int64_t number;
    std::string before;
  };
  void Apply(const Write& write, std::vector<Done>& done);
  // Writes back what `done` overwrote, the last first; the accounts of what could not be.
  std::string TakeBack(const std::vector<Done>& done);

  Visit& v_;
  Visit::WriteSection section_;
  WorkingPlayer current_;
  WorkingPlayer opponent_;
  std::vector<Write> writes_;
  std::optional<std::string> news_;
  bool committed_ = false;
};

// A line of the paper about an outcome already on disk (or one that writes nothing, as a
// counter attack the attacker survives): a failure is logged in dustm.err and the visit goes on.
void AppendNewsAfterSettling(Visit& v, std::string_view line);

}  // namespace dustmarrow
