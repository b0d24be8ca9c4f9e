// The one place where the programs meet the file system: files opened, read, written, measured,
// flushed and closed, names renamed and removed. Each system call is retried when a signal
// interrupts it; every other failure throws FileError with the call, the path and the system's
// reason.
//
// Two promises the game's files rest on:
//  - A write happens whole or not at all. When the disk fills (or fails) part way, the file is
//    put back exactly as it was, its bytes and its length, before FileError is thrown: half a
//    record or half a news line never reaches the next reader.
//  - ReplaceFileAtomically puts a new file in the place of an old one in one step, owned and
//    permitted as the old one was: a reader finds the old file or the new, whole, and never none.
//
// The shapes of use:
//   File log(path, O_WRONLY | O_APPEND | O_CREAT);  log.Append(line);  log.Close();
//   ReplaceFileAtomically(directory / "guns.dat", bytes);      // a whole new file from memory
//   File packed = CreateNewFile(directory / "temp.dat");       // one written bit by bit
//   packed.WriteAt(0, records);  ...
//   ReplaceFileAtomically(packed, directory / "player.dat");
// Record files (record_file.h) and text files (text_file.h) are built on File.
//
// A test can make any call fail, or move fewer bytes, through SetFileCallHook at the end of this
// header; the programs never set a hook.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace dustmarrow {

// What a replacement takes over from the file it replaces (ReplaceFileAtomically).
enum class Keep { kOwnerAndMode, kNothing };

// An open file, closed when it goes. Move only.
class File {
 public:
  // Opens `path` as open(2) does with `flags` (O_CLOEXEC is always added); a file created gets
  // `mode` as far as the umask allows. With O_NOFOLLOW a symbolic link is refused with ELOOP and
  // a message that says so.
  File(const std::filesystem::path& path, int flags, mode_t mode = 0666);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Up to `length` bytes from `offset` on; fewer only where the file ends.
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t length) const;
  // The whole file.
  std::string ReadAll() const;

  // Writes `bytes` at `offset`, extending the file when they reach past its end. All or nothing
  // (see the top of this header), except for old bytes that could not even be read before the
  // write: those cannot be put back. A file opened with O_APPEND takes the bytes at its end
  // whatever the offset, as the system does.
  void WriteAt(std::int64_t offset, std::string_view bytes);
  // Writes `bytes` at the end of the file, all or nothing. Putting a failed append back cuts the
  // file to the length it had before; nothing else may append to it meanwhile.
  void Append(std::string_view bytes);

  std::int64_t Length() const;
  struct stat Status() const;
  // Flushes what was written to the disk itself.
  void Sync();
  // Gives the file to `owner` and `group`, as fchown(2) does; only root may give a file away.
  void ChangeOwner(uid_t owner, gid_t group);
  // Sets the permission bits, as fchmod(2) does.
  void ChangeMode(mode_t mode);
  // Closes now, reporting a failure, which the destructor cannot.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

  // ---- Advisory locks on byte ranges (the game's lock file, common/game_lock.h) ----
  // Open-file-description locks: they belong to this open file, not to the process, so closing
  // another descriptor of the same file keeps them, and they go when this one is closed or the
  // process ends, however it ends. The range may lie past the end of the file.
  enum class LockKind { kShared, kExclusive };
  // Without waiting; false when another open file holds a lock that keeps this one out.
  bool TryLockRange(std::int64_t start, std::int64_t length, LockKind kind);
  // There is deliberately no call that waits for a lock: every wait is bounded and looks at what
  // else may end it (TakeBeforeDeadline in common/game_lock.h).
  void UnlockRange(std::int64_t start, std::int64_t length);
  // Another open file holds a lock that would keep `kind` out of the range; this file's own
  // locks never count.
  bool RangeLockedElsewhere(std::int64_t start, std::int64_t length, LockKind kind) const;

 private:
  friend void ReplaceFileAtomically(File& replacement, const std::filesystem::path& target);
  friend void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents,
                                    Keep keep);
  friend void SettleNewFile(File& created);
  void WriteWhole(std::int64_t offset, std::string_view bytes);

  std::filesystem::path path_;
  int fd_ = -1;
  bool appending_ = false;
  bool keep_old_ = true;  // a replacement takes the old file's owner and mode
};

// The status of the name itself, never of what a link points to (lstat); nothing when no file
// has that name.
std::optional<struct stat> LinkStatus(const std::filesystem::path& path);

// ---- The files of a game directory ----
// Whoever can write the game directory (another local user, a careless install) may have put a
// link, a named pipe or a device under a game file's name. Every program opens the game's files
// through OpenGameFile, so that none of them writes or reads through a link, waits in open(2) on a
// pipe, or takes a device for a file.

// Opens `path` with `flags` (open(2)'s) as a plain file of its own: a symbolic link is refused
// (ELOOP), and so is anything that is not a regular file (EISDIR for a directory, EINVAL for a
// named pipe, a socket or a device), which is never waited on while it is opened. With O_CREAT a
// missing file is created with NewFileMode and given as SettleNewFile says.
File OpenGameFile(const std::filesystem::path& path, int flags);

// The mode a file the programs create gets, whatever the umask: read and write for its owner,
// and for the group too when the directory it lies in is group-writable (a board whose door and
// nightly run are different users of one group); never anything for other users.
mode_t NewFileMode(const struct stat& directory);

// A file just created: given the mode of NewFileMode, and the owner and group of its directory
// where the system allows it (root gives it to the directory's owner, so that a nightly run or a
// sysop's tool run as root leaves nothing the door's user cannot open; anyone else gives it the
// directory's group when he is in that group).
void SettleNewFile(File& created);

// Removes the name: a link goes, not what it points to. False when there was nothing to remove.
bool RemoveFile(const std::filesystem::path& path);

// Creates `path` new, for reading and writing, settled as SettleNewFile says. Anything already
// there under that name, a file or a link, refuses it (EEXIST): nothing is ever opened through.
File CreateNewFile(const std::filesystem::path& path);

// Puts `replacement`, a file written completely and still open, in the place of `target` in one
// step. `replacement` must lie in the directory of `target`; the call closes it.
//  - When `target` exists, the replacement first gets its owner, group and permissions (read and
//    write bits only). Where the system does not allow that (only root may give a file to another
//    user), the call fails. A replacement made with Keep::kNothing keeps neither: it stays as a
//    new file is (SettleNewFile).
//  - A `target` that is a symbolic link is refused (ELOOP): the link is neither followed nor
//    replaced by a file of its own.
//  - The replacement is flushed to the disk before the rename, so a crash leaves the old file or
//    the new one, whole. The directory is flushed after it, and that flush alone may fail
//    without failing the call: the new file is in place by then, and a crash could at worst
//    bring the old one back whole, which a failure reported now would not change.
// When it throws, `target` is as it was and `replacement` has been removed.
void ReplaceFileAtomically(File& replacement, const std::filesystem::path& target);

// The same for a file whose whole content is in memory: `contents` go into a fresh file of a
// name of its own beside `target`, which then replaces it. A missing `target` is created as
// SettleNewFile says.
// With Keep::kNothing, for a file written for others to read in a directory others may write (a
// score bulletin), the old file's owner and mode are not taken over: whoever planted a file under
// the name does not get the new one.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents,
                           Keep keep = Keep::kOwnerAndMode);

// ---- The seam for tests ----

// The calls a hook sees.
enum class FileCall {
  kOpen,
  kRead,
  kWrite,
  kStatus,    // the length or status of an open file, or of a name
  kTruncate,  // a failed write cut back to the length it found
  kSync,
  kClose,
  kRename,
  kRemove,
  kChangeOwner,  // the owner, the group or the mode
  kLock,         // a lock taken, waited for, tested or released
};

// What a hook makes of one call: fail it with `error` before the system sees it (EINTR is then
// retried like a real interruption), or let it through moving at most `at_most` bytes, a read or
// write cut short as on a filling disk.
struct CallOutcome {
  int error = 0;
  std::size_t at_most = std::numeric_limits<std::size_t>::max();
};

using FileCallHook = std::function<CallOutcome(FileCall call, const std::filesystem::path& path)>;

// Every later call of this layer asks `hook` first, with the path it works on (a rename: the
// path it renames to); an empty hook lets every call through. Gives the hook it replaces.
FileCallHook SetFileCallHook(FileCallHook hook);

}  // namespace dustmarrow
