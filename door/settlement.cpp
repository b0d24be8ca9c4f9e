#include "door/settlement.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "common/errors.h"
#include "common/news.h"
#include "common/text_file.h"
#include "door/door_program.h"

namespace dustmarrow {
namespace {

bool Extends(const RecordFile& file, std::int64_t number) {
  return number * static_cast<std::int64_t>(file.RecordLength()) > file.Length();
}

}  // namespace

Settlement::Settlement(Visit& v)
    : v_(v), section_(v), current_(v.CurrentPlayer), opponent_(v.Opponent) {}

Settlement::~Settlement() {
  if (committed_) return;
  v_.CurrentPlayer = std::move(current_);
  v_.Opponent = std::move(opponent_);
}

void Settlement::Player(std::int64_t n, const PlayerRecord& record) {
  writes_.push_back({&v_.Players->File(), n, EncodePlayer(record)});
}

void Settlement::Current() {
  writes_.push_back({&v_.Players->File(), v_.CurrentRecord, {}});
}

void Settlement::Letter(const MailRecord& letter) {
  writes_.push_back({&*v_.Mail, 0, EncodeMail(letter)});
}

void Settlement::News(std::string line) {
  news_ = std::move(line);
}

void Settlement::Apply(const Write& write, std::vector<Done>& done) {
  RecordFile& file = *write.file;
  // What lies past the end of the file is not kept: that write is the last, and a failed write
  // puts its file's length back by itself.
  std::string before = Extends(file, write.number) ? std::string() : file.Read(write.number);
  file.Write(write.number, write.bytes);
  done.push_back({&file, write.number, std::move(before)});
}

std::string Settlement::TakeBack(const std::vector<Done>& done) {
  std::string failures;
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (it->before.empty()) continue;
    try {
      it->file->Write(it->number, it->before);
    } catch (const std::exception& error) {
      failures += "; record " + std::to_string(it->number) + " of " +
                  it->file->Path().filename().string() + " not put back: " + error.what();
    }
  }
  return failures;
}

void Settlement::Commit() {
  if (committed_) throw std::logic_error("a settlement committed twice");
  // Every write made definite: the mail slot as it is now, the cowboy as he is now.
  std::vector<Write> order;
  for (const Write& write : writes_) {
    Write definite = write;
    if (definite.number == 0) definite.number = FindMailSlot(*definite.file).number;
    if (definite.bytes.empty()) {
      definite.bytes = EncodePlayer(ToRecord(v_.CurrentPlayer, v_.Today()));
    }
    order.push_back(std::move(definite));
  }
  const auto extends = [](const Write& write) { return Extends(*write.file, write.number); };
  std::stable_partition(order.begin(), order.end(), [&](const Write& w) { return !extends(w); });
  if (std::count_if(order.begin(), order.end(), extends) > 1) {
    // Only the last write may make its file longer: no other could be taken back.
    throw std::logic_error("a settlement that lengthens two files");
  }
  std::vector<Done> done;
  try {
    for (const Write& write : order) Apply(write, done);
  } catch (const FileError& error) {
    const std::string failures = TakeBack(done);
    if (failures.empty()) throw;
    throw FileError(error.ErrorNumber(), error.what() + failures);
  } catch (...) {
    TakeBack(done);
    throw;
  }
  committed_ = true;
  if (news_) AppendNewsAfterSettling(v_, *news_);
}

void AppendNewsAfterSettling(Visit& v, std::string_view line) {
  try {
    v.AppendNewsLine(line);
  } catch (const FileError& error) {
    try {
      const std::filesystem::path log = v.GameFile("dustm.err");
      AppendTextLine(log,
                     v.ProductName + " news line skipped on " + v.Today() + " at " + v.TimeNow());
      AppendTextLine(log, "  " + PrintableLine(error.what()));
    } catch (const std::exception&) {
      // The same disk, most likely: the missing line of the paper is all there is to see.
    }
  }
}

}  // namespace dustmarrow
