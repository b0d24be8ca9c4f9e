// One visit to the door: everything start-up sets, the output and input layer, the guards and
// exits, the sysop's console, and the logged-on cowboy. Every screen of the game is handed this
// one object; nothing of a visit lives in globals.
//
// The public part is what the screens and the door program use: the cowboy, the player and mail
// files, the pieces of output and the answer, the write section, the random source and the
// clock, the exits, and the sysop's keys a visit reacts to. What start-up settled of the caller
// and his line (the port, the colour codes, the character set) is read through Setup(); the
// caller's line, the game's locks, the guards and the layers' own state are the door's alone.
// Each section names the file that implements it.
//
// The exits never return: they do their closing steps (save the cowboy, close the files and the
// port, raise DTR) and then throw VisitOver, which only RunDoor and tests catch, so that every
// file is closed on the way out.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_lock.h"
#include "common/mail.h"
#include "common/numbers.h"
#include "common/player.h"
#include "door/caller_keys.h"
#include "door/keys.h"
#include "door/local_screen.h"
#include "filters/charset_line.h"
#include "platform/platform.h"

namespace dustmarrow {

struct DoorStart;
struct DoorInfo;

// The end of a visit, carried from an exit to the program's end. Deliberately not a
// std::exception, so that no handler of run-time failures can catch it on the way.
struct VisitOver {
  int status = 0;
};

// The clear-screen sequence and one sequence per colour number, all empty for a plain-text caller.
struct ColourSequences {
  std::string Clear;
  std::array<std::string, 16> Colour;
};

// What start-up settled of the caller and his line, from the door files and the options. The
// door's own layers read it (the colour codes, the erase sequences, the status rows, the exits,
// the title); no screen of the game needs it, and nothing but start-up writes it.
struct CallerSetup {
  bool LocalMode = false;  // nothing goes to the caller's line
  std::string SpeedText;
  std::string BbsName;
  // What the line that sends the caller back says after the board's name.
  std::string exit_wait = "Please wait while Wildcat loads!";
  std::string GraphicsMode;
  std::string minutes_left;  // as the drop file gave it
  std::string PortName;
  int ModemControlPort = 0;
  int ModemStatusPort = 0;
  std::string LineSettings;
  ColourSequences ColourTable;
  std::string LocalErase;
  std::string RemoteErase;
  // The board says the caller's screen is smaller than the game's: the title warns him.
  bool small_screen = false;
  // The caller's character set as the sysop asked for it (--charset); start-up settles it for a
  // remote caller before the title screen.
  Charset charset_option = Charset::kCp437;
  // What the caller's line carries: kCp437, the bytes as the game writes them, or kUtf8.
  Charset caller_charset = Charset::kCp437;
  // The status row's word for it when the sysop asked for other than code page 437.
  std::string charset_shown;
};

class Visit {
 public:
  Visit(Platform& platform, std::filesystem::path game_directory);
  ~Visit();
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  // ---- Start-up (door/startup.cpp) ----
  // Runs start-up from any start the door program prepared (the banner, LOCAL, our own door
  // files or the drop file of a board); false when there was nothing to start (the banner was
  // shown and the program ends). Failures after the error trap is armed end in ErrorTrap.
  bool StartUp(const DoorStart& start);
  // What start-up settled of the caller and his line.
  const CallerSetup& Setup() const { return setup_; }

  std::string ProductName = "Dustmarrow";
  std::string CallerName;
  // The board's own key for the caller (DoorInfo::caller_key); empty when the board gave none,
  // and then the player file's names alone tell callers apart, as they always have.
  std::string caller_identity;

  // Runs `steps` as every step of a visit runs: a run-time failure ends in ErrorTrap once start-up
  // has armed it (before that it is thrown on); the end of the visit is thrown on as VisitOver.
  void Trapped(const std::function<void()>& steps);

  // ---- The game directory and the files held open for the whole visit (door/visit.cpp) ----
  std::optional<PlayerFile> Players;
  std::optional<RecordFile> Mail;

  const std::filesystem::path& GameDirectory() const { return directory_; }
  // A file of the game directory.
  std::filesystem::path GameFile(std::string_view name) const;
  // An installation file (pictures, instructions, port addresses) found whatever the case of its
  // name on disk.
  std::filesystem::path InstallFile(std::string_view name) const;

  // The random source of the visit, seeded at start-up.
  RandomSource& Random() { return platform_.Random(); }

  // ---- Sharing the game with other nodes, local games and the nightly run (door/sharing.cpp) --
  // Joins the game: holds the game-open lock for the rest of the visit, waiting (up to 30 seconds,
  // with one line to the caller) while the nightly run has the files, and then opens the player
  // and mail files afresh, as they stand after any run. Sends the caller back to the board, saving
  // nothing, when the run does not finish in time. Nothing is shown when nothing waits.
  // From here on a write section waits for the write lock at most GameLock::kWriteWaitMs, ending
  // the visit without saving when the caller hangs up or a signal asks it to stop meanwhile, and
  // through the error trap (saving nothing) when the lock stays held.
  void EnterTown();
  // A short critical section on the write lock (nothing while the visit has no locks): the
  // decision and the write it leads to happen inside, output and waits for the caller outside.
  class WriteSection {
   public:
    explicit WriteSection(Visit& v) : held_(v.lock_ ? &*v.lock_ : nullptr) {
      if (held_ != nullptr) held_->LockWrites();
    }
    ~WriteSection() {
      if (held_ != nullptr) held_->UnlockWrites();
    }
    WriteSection(const WriteSection&) = delete;
    WriteSection& operator=(const WriteSection&) = delete;

   private:
    GameLock* held_;
  };
  // Record n's on-line byte for this visit (its own cowboy, or a gun fight's opponent); false
  // when another visit holds it.
  bool ClaimCowboy(std::int64_t n);
  void ReleaseCowboy(std::int64_t n);
  // Another visit holds record n's on-line byte: that cowboy is in town.
  bool CowboyInTown(std::int64_t n) const;
  // Waits about `milliseconds` while the guards keep running (the carrier, the signals, the
  // sysop's keys); what the caller types meanwhile is kept for his next answer.
  void HoldOn(int milliseconds);
  // A line of the newspaper, appended inside a write section.
  void AppendNewsLine(std::string_view line);

  // ---- Output (door/output.cpp, the pieces in door/visit.cpp) ----
  // The layer's own state (the pending piece, the line count, the pager) is private: screens
  // speak in the pieces below.
  void SendText(int colour);
  void SendLine();
  void ClearScreen();
  void PressEnter();

  // The screen pieces every screen is told in.
  void Send(std::string_view text, int colour);  // a text in colour N
  void Line(std::string_view text = {});         // a line (a line end when empty)
  void BlankLines(int count);
  const std::string& Answer(int colour);  // an empty piece in colour N, then ReadLine
  std::string Choice() const;             // the upper-cased last character of InputText

  // The More prompt counts from here, as after a question: a screen that starts a new page of its
  // own is never broken by a count left from the screen before.
  void NewPage() { LineCount = 0; }
  int LinesOnPage() const { return LineCount; }
  // The caller answered "c" at the More prompt: it is not shown again in this visit.
  bool PagingOff() const { return NonStop; }

  // Bytes straight to the caller, outside the output layer (the opening picture); nothing in a
  // local game or before the port is open.
  void SendToCaller(std::string_view bytes);

  // ---- Input (door/input.cpp; the clock in door/visit.cpp) ----
  std::string InputText;

  void ReadLine();
  // Seconds of the day. Past midnight it counts on (86400, 86401, ...) for the rest of the visit,
  // so that VisitEnd and the idle deadline still fire at the right moment.
  double SecondsOfDay();
  std::string Today();    // mm-dd-yyyy
  std::string TimeNow();  // hh:mm:ss

  // ---- Time limits (set by start-up and ReadLine, moved by the sysop's keys) ----
  double VisitStart = 0;
  // No time limit until start-up has fixed it, so a failure during start-up is reported whole.
  double VisitEnd = std::numeric_limits<double>::infinity();
  double IdleDeadline = 0;

  // ---- Exits (door/guards.cpp) ----
  [[noreturn]] void ExitToBBS();
  [[noreturn]] void SilentExit();
  [[noreturn]] void CarrierLost();
  // `failure` is the system's own account of what failed (the file or device and the reason),
  // logged on a line of its own after the line of the code. Every code the door gives is listed
  // at FailureCode, at the end of this file.
  [[noreturn]] void ErrorTrap(int code, int line, const std::string& failure = {});
  // That account of the failure the error trap ended the visit with; empty for any other end.
  const std::string& FailureReport() const { return failure_report_; }

  // ---- The cowboy (door/visit.cpp) ----
  WorkingPlayer CurrentPlayer;
  std::int64_t CurrentRecord = 0;
  WorkingPlayer Opponent;
  std::int64_t OpponentRecord = 0;
  void LoadCurrent(const PlayerRecord& record, std::int64_t number);
  void SavePlayer();

  // Per-visit game values.
  int RobAllowance = 0;
  bool ExpertMode = false;  // the menu is drawn only when asked for

  // ---- Sysop console (door/sysop.cpp, the status rows in door/status_line.cpp) ----
  LocalScreen Local;
  std::string MinutesLeftText();
  void TimeLeftDisplay();
  void DropToDOS();
  void SysopReturn();
  void SysopChat();
  void AddTime();

 private:
  // ---- Start-up's own steps (door/startup.cpp) ----
  void TakeDoorInfo(const DoorInfo& info);
  void OpenCaller(const DoorInfo& info);
  void SettleCharset();
  Charset ProbeCharset(std::string& unread);

  std::string VersionText = "v1.0a";  // the status row's, after the product's name
  CallerSetup setup_;
  std::unique_ptr<CallerLine> port_;
  // The game's locks, from EnterTown to the end of the visit; closing them at the end releases
  // the cowboy's on-line byte however the visit ends.
  std::optional<GameLock> lock_;

  // ---- The output layer (door/output.cpp) ----
  void MorePrompt();
  void Echo(std::string_view bytes);
  std::string OutText;     // the pending piece; every output routine empties it once sent
  std::string AnsiPrefix;  // the colour or clear sequence sent to the caller ahead of it
  int LineCount = 0;       // lines ended since the last question, for the More prompt
  bool NoNewline = false;  // once: the next SendLine ends no line (the prompt of ReadLine)
  bool NonStop = false;

  // ---- The input layer (door/input.cpp) ----
  // Characters the caller typed in a row, echoed and stored as ReadLine takes a key.
  void TypeRun(std::string_view run);
  void WaitForInput();
  std::string TypeAhead;
  std::string IdleMinutes = "5";

  // ---- The guards (door/guards.cpp) ----
  void CarrierCheck();
  // The signals noted since the last look: a request to stop, a hang-up, a resized terminal.
  void SignalCheck();
  void TimeCheck();
  void TimeWarning();
  void ShowNotice(const std::string& notice);
  [[noreturn]] void InactivityExit();
  // The closing steps of every exit: close the files and the port, raise DTR, end.
  [[noreturn]] void CloseAndEnd(int status);
  int last_warned_minute_ = 0;
  bool armed_ = false;  // the error trap is armed
  bool in_error_trap_ = false;
  std::string failure_report_;

  // ---- Sharing (door/sharing.cpp) ----
  // The sleeps of the lock waits.
  class LockWaitClock;
  void HoldOnUntil(std::int64_t until);
  void PauseForWrites(std::int64_t until);
  std::unique_ptr<Clock> entering_clock_;
  std::unique_ptr<Clock> write_clock_;
  bool saving_off_ = false;  // the visit ends without writing the cowboy

  // ---- The sysop's console (door/sysop.cpp, door/status_line.cpp, door/visit.cpp) ----
  // The sysop's keyboard, looked at in every output routine and every pass of a waiting loop:
  // trapped keys run their handler now, other keys wait for ReadLine.
  void PollKeyboard();
  // The next ordinary key the sysop typed, if any.
  std::optional<unsigned char> NextLocalKey();
  void RunSysopKey(SysopKey key);
  void StatusLine();
  // Rows 24 and 25 on the sysop's screen alone; the print window is rows 1 to 23 after.
  void DrawStatusRows();
  // The sysop's screen while a visit waits to join the game (the nightly run has the files): the
  // status rows as the visit shows them, over an empty print window.
  void WaitingScreen();
  void SysopCredits();
  void RemoveTime();
  std::string minutes_shown_;  // the status row's minutes, redrawn when they change
  bool sysop_keys_armed_ = false;
  std::array<bool, kSysopKeyCount> sysop_key_running_{};  // by SysopKey: its handler runs
  KeyDecoder keys_;
  std::int64_t last_key_ms_ = 0;
  std::string local_keys_;
  CallerKeys caller_keys_;

  // ---- The machine and the clock of the visit (door/visit.cpp) ----
  Platform& platform_;
  std::filesystem::path directory_;
  std::int64_t origin_epoch_ = 0;
  int origin_seconds_ = 0;
};

// The error trap's number for a failure of the operating system (door/visit.cpp): 53 file not
// found, 70 permission denied, 64 bad file or device name, 76 path not found, 61 disk full,
// 67 too many files, 68 the board's server for the door not there, 75 any other file or path
// access error. The other codes of the error trap come from Trapped (door/startup.cpp): 57 a
// failure of the serial port or the caller's line, 68 the game's lock held past the wait's bound
// by another program, 73 a file system that takes no such locks, 5 any other failure of the
// program. These eleven are all the door gives.
int FailureCode(int error_number);

}  // namespace dustmarrow
