// Makes the file layer's system calls fail, for as long as it lives: a full disk, an I/O error,
// an interrupted call, a write cut short, on the files a test names.
//
//   FileFaults faults;
//   faults.On(FileCall::kWrite, "player.dat", {FileFaults::Short(60), FileFaults::Fail(ENOSPC)});
//
// gives the first write to any player.dat only 60 bytes and fails the second with "No space
// left on device"; later writes go through, as putting back the bytes of a failed write does on
// a real disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_system.h"

namespace dustmarrow::testing {

class FileFaults {
 public:
  static CallOutcome Pass() { return {}; }
  static CallOutcome Fail(int error) { return {error}; }
  static CallOutcome Short(std::size_t bytes) { return {0, bytes}; }

  FileFaults() {
    previous_ = SetFileCallHook(
        [this](FileCall call, const std::filesystem::path& path) { return Decide(call, path); });
  }
  ~FileFaults() { SetFileCallHook(std::move(previous_)); }
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // The calls `call` on files named `name` (the last part of the path; "*" for a file of any name
  // that has no rule of its own) get the outcomes of `script` one by one; after the last they go
  // through, or, with `repeat`, the script starts again.
  FileFaults& On(FileCall call, std::string_view name, std::vector<CallOutcome> script,
                 bool repeat = false) {
    rules_[{call, std::string(name)}] = Rule{std::move(script), repeat, 0};
    return *this;
  }

  // How many calls `call` on files named `name` the layer has made so far.
  int Count(FileCall call, std::string_view name) const {
    const auto found = counts_.find({call, std::string(name)});
    return found == counts_.end() ? 0 : found->second;
  }

 private:
  struct Rule {
    std::vector<CallOutcome> script;
    bool repeat;
    std::size_t next;
  };
  using Key = std::pair<FileCall, std::string>;

  CallOutcome Decide(FileCall call, const std::filesystem::path& path) {
    const Key key{call, path.filename().string()};
    ++counts_[key];
    auto found = rules_.find(key);
    if (found == rules_.end()) found = rules_.find({call, "*"});
    if (found == rules_.end()) return Pass();
    Rule& rule = found->second;
    if (rule.next == rule.script.size()) {
      if (!rule.repeat || rule.script.empty()) return Pass();
      rule.next = 0;
    }
    return rule.script[rule.next++];
  }

  FileCallHook previous_;
  std::map<Key, Rule> rules_;
  std::map<Key, int> counts_;
};

}  // namespace dustmarrow::testing
