// How dustadmin reaches the files of a game directory. Files are read whole and read-only, so that
// looking at a game never creates or changes a file; every write goes through ReplaceFile, so
// that a program reading the file at the same moment, or a crash, finds it either as it was or
// as it is meant to be, never half written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/game_lock.h"

namespace dustmarrow::admin {

// The nightly run's scratch files (maint/run.h names them for dustmaint, which tools do not link).
inline constexpr std::string_view kScratchFiles[] = {"temp.dat", "temper.dat"};

// A file of the game as it lies on disk. A missing file reads as empty, as the programs create
// the player and mail files empty when they find none.
struct StoredFile {
  std::filesystem::path path;
  bool exists = false;
  std::string bytes;

  // The records the programs see in it, and record n (from 1) as they read it: its stored bytes,
  // a short last record cut where the file ends (the record decoders read the rest as zero).
  std::int64_t Count(std::size_t record_length) const;
  std::string_view Record(std::int64_t n, std::size_t record_length) const;
};

// Throws FileError when the file exists but cannot be read.
StoredFile ReadStored(const std::filesystem::path& path);

// The one way dustadmin writes a file: ReplaceFileAtomically of the file layer, the replace the
// nightly run packs its files with. The bytes go to a fresh file beside the old one, which is
// flushed, given the old one's owner, group and mode, and renamed over it; a reader finds the old
// file or the new, whole. A new file is given to the owner of the game directory where the
// system allows it, with a mode of the tool's own (SettleNewFile). Throws FileError, leaving the
// file as it was.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// The same for a file the tool writes for others to read (the score bulletins), often into a
// directory of the board's that others may write: a file found under the name, whoever planted
// it, passes on neither its owner nor its mode; the new one is made as a new file is.
void ReplaceOutputFile(const std::filesystem::path& path, std::string_view bytes);

// While a command reads, decides and writes, no visit to the door and no nightly run may change
// the files under it: the command holds the game's lock as the nightly run does (the game-open
// byte exclusive, common/game_lock.h), and a door started meanwhile waits for it.
//
// A command that only looks needs less: it holds the game open as a visit does, so the nightly
// run cannot replace a file under it, and it never waits for the write byte (a door stopped in
// its write section must not stop the sysop looking): it holds the byte while it reads only when
// it is free at once, and ReadStored reads a file until two reads agree either way. It gives the
// byte back with DoneReading before it prints, so a sysop paging the output keeps no door
// waiting.
class FilesHeld {
 public:
  explicit FilesHeld(std::unique_ptr<GameLock> lock) : lock_(std::move(lock)) {}
  FilesHeld(const FilesHeld&) = delete;
  FilesHeld& operator=(const FilesHeld&) = delete;
  FilesHeld(FilesHeld&&) = default;
  FilesHeld& operator=(FilesHeld&&) = default;

  // Gives back the write byte of a command that only looks; nothing for one that changes files.
  void DoneReading() const;

 private:
  std::unique_ptr<GameLock> lock_;  // released when it goes
  mutable bool reading_ = false;    // the write byte is held for a command that only looks
  friend std::optional<FilesHeld> HoldGameFiles(const std::filesystem::path&, Clock&, bool);
};

// Waits briefly (a few seconds on `clock`) for the files; nothing when a visit or the nightly run
// still has them (the command then refuses with kBusy and writes nothing). With `look_only`, visits
// in progress do not keep the command out; only the nightly run does.
std::optional<FilesHeld> HoldGameFiles(const std::filesystem::path& directory, Clock& clock,
                                       bool look_only = false);

// Copies of `files` in a fresh directory under `backup/` of the game directory, named after the
// moment (backup/2026-12-24-203005, with -2, -3 ... when that name is taken), kept by a command
// before it changes them. All of them, or none: when one cannot be written, the new directory
// goes again and FileError is thrown. Gives the directory made.
std::filesystem::path BackUp(const std::vector<const StoredFile*>& files,
                             const std::filesystem::path& directory, Clock& clock);

}  // namespace dustmarrow::admin
