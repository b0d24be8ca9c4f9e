// The player file's and the mail file's bytes read back as records, for tests that check what a
// door or a night left in them. A partial record at the end is not read, as the programs do not.
#pragma once

#include <string>
#include <vector>

#include "common/mail.h"
#include "common/player.h"

namespace dustmarrow::testing {

inline std::vector<PlayerRecord> PlayersIn(const std::string& bytes) {
  std::vector<PlayerRecord> records;
  for (std::size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength) {
    records.push_back(DecodePlayer(bytes.substr(at, kPlayerRecordLength)));
  }
  return records;
}

inline std::vector<MailRecord> LettersIn(const std::string& bytes) {
  std::vector<MailRecord> records;
  for (std::size_t at = 0; at + kMailRecordLength <= bytes.size(); at += kMailRecordLength) {
    records.push_back(DecodeMail(bytes.substr(at, kMailRecordLength)));
  }
  return records;
}

}  // namespace dustmarrow::testing
