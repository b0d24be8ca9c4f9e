// The sysop's keys: drop to a shell, send the caller back, chat, the credits, five minutes more or
// less. Each runs at the next step of whatever the door is doing and returns into it. Only the
// sysop's own keyboard reaches these: bytes from the caller's line never go through the decoder,
// and what the caller types is shown on the sysop's screen only through the local screen, as
// glyphs for every control byte (Enter aside, which ends the chat's line), so that nothing of the
// caller's can ring, clear or move the sysop's screen, or make his terminal answer into its own
// keyboard.
#include <string>
#include <utility>
#include <vector>

#include "door/colours.h"
#include "door/visit.h"
#include "filters/holding_line.h"

namespace dustmarrow {
namespace {

constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;

bool IsErase(unsigned char key) {
  return key == 8 || key == 127;
}

// One line of the credits box: three blanks, the sides, 62 columns inside.
std::string BoxLine(std::string_view inside) {
  std::string text(inside.substr(0, 62));
  text.resize(62, ' ');
  return "   \xB3" + text + "\xB3";
}

std::string Indented(std::size_t blanks, std::string_view text) {
  return std::string(blanks, ' ') + std::string(text);
}

// Two texts side by side, the second starting 28 columns after the first.
std::string SideBySide(std::size_t blanks, std::string_view left, std::string_view right) {
  std::string text = Indented(blanks, left);
  text.resize(blanks + 28, ' ');
  return text + std::string(right);
}

// The writers and the boards are this door's own, as are the numbers, which lie in the range
// kept free for fiction.
std::vector<std::string> CreditsBox(const std::string& product_name) {
  const std::string written_by = "This Door Was Written By: ";
  return {
      "   \xDA" + std::string(62, '\xC4') + "\xBF",
      BoxLine(written_by + "The Dustmarrow Team"),
      BoxLine(Indented(written_by.size(), "The Boothollow Posse")),
      BoxLine(" v1.0 (Beta)"),
      BoxLine(Indented(20, "Please Call")),
      BoxLine(Indented(19, "( " + product_name + " )")),
      BoxLine(SideBySide(10, "Boothollow Depot", "Marrow Creek Exchange")),
      BoxLine(SideBySide(10, "(307) 555-0118", "(307) 555-0163")),
      BoxLine(""),
      "   \xC0" + std::string(62, '\xC4') + "\xD9",
  };
}

}  // namespace

void Visit::RunSysopKey(SysopKey key) {
  // A key pressed again while its own handler runs is dropped: a chat inside the chat or a second
  // credits box over the first helps nobody. Other keys still work meanwhile.
  bool& running = sysop_key_running_[static_cast<std::size_t>(key)];
  if (running) return;
  running = true;
  // A key taken as ReadLine's prompt goes out finds the prompt's line end still held back: the
  // handler's own lines end as lines, and the prompt, sent after it, still leaves the line open
  // for the answer.
  struct Done {
    bool& running;
    bool& no_newline;
    bool held_back;
    ~Done() {
      running = false;
      no_newline = held_back;
    }
  } done{running, NoNewline, std::exchange(NoNewline, false)};

  switch (key) {
    case SysopKey::kAltD:
      return DropToDOS();
    case SysopKey::kF10:
      return SysopReturn();
    case SysopKey::kF7:
      // The chat needs a caller on the line; in a local game F7 is not trapped at all.
      if (!setup_.LocalMode) SysopChat();
      return;
    case SysopKey::kF2:
      return SysopCredits();
    case SysopKey::kUp:
      return AddTime();
    case SysopKey::kDown:
      return RemoveTime();
  }
}

void Visit::AddTime() {
  VisitEnd += 300;
  TimeLeftDisplay();
}

void Visit::RemoveTime() {
  VisitEnd -= 300;
  TimeLeftDisplay();
}

void Visit::SysopReturn() {
  SendLine();
  SendLine();
  Send("Sysop has requested that you return to ", kBrightRed);
  Send(setup_.BbsName, kYellow);
  SendLine();
  SendLine();
  LineCount = 1;
  SendLine();
  ExitToBBS();
}

void Visit::SysopCredits() {
  // A piece the key interrupted goes out after the credits, where it was going.
  const std::string pending = std::exchange(OutText, std::string());
  Send(" Please Wait While The Sysop Views The Credits! ", kBrightRed);
  SendLine();
  const double looked_from = SecondsOfDay();

  Local.ClearWindow();
  Local.NewLine();
  for (const std::string& line : CreditsBox(ProductName)) {
    Local.Print(line);
    Local.NewLine();
  }
  Local.NewLine();
  Local.Print(" Press Return to Continue...");

  // One line from the sysop's keyboard, shown on his screen only. Nothing is read from the caller
  // and no guard runs meanwhile. A terminal that has gone away will send no Enter.
  HoldingLine* holding = Holding(port_);
  std::string typed;
  while (platform_.Terminal().Present()) {
    PollKeyboard();
    const std::optional<unsigned char> key = NextLocalKey();
    if (!key) {
      if (holding) holding->Hold();
      WaitForInput();
      continue;
    }
    if (*key == kEnter) break;
    if (IsErase(*key)) {
      if (!typed.empty()) {
        typed.pop_back();
        Local.Print(setup_.LocalErase);
      }
    } else if (*key >= 32) {
      typed += static_cast<char>(*key);
      Local.Print(std::string(1, static_cast<char>(*key)));
    }
  }
  // The caller was waiting on the sysop, which is no inactivity of his.
  IdleDeadline += SecondsOfDay() - looked_from;

  Local.ClearWindow();
  CarrierCheck();
  Send(" The Sysop is Now Done! ", kBrightRed);
  SendLine();
  OutText = pending;
}

void Visit::SysopChat() {
  const double seconds_left = VisitEnd - SecondsOfDay();
  const double end_before = VisitEnd;
  const std::string saved = OutText;
  NoNewline = false;
  OutText.clear();
  SendLine();
  SendLine();
  Send("Sysop CHAT active...", kBrightGreen);
  SendLine();
  Local.SetColour(kBrightWhite, 0);
  Local.Print("Sysop, press ESC to exit.");
  Local.NewLine();
  SendLine();
  Local.SetColour(kBrightCyan, 0);
  Local.Locate(Local.Row(), 1);
  CarrierCheck();

  const auto erase = [this] {
    Local.Print(setup_.LocalErase);
    SendToCaller(setup_.RemoteErase);
  };
  // Each side's typing in its own colour on both screens: the caller's in 12, the sysop's in 9.
  // The caller gets his own bytes back as he typed them; the sysop's screen shows the caller's
  // control bytes (a lone ESC among them) as glyphs.
  const auto show = [this](unsigned char c, int colour, bool callers) {
    OutText.clear();
    SendText(colour);
    const std::string typed(1, static_cast<char>(c));
    if (callers && c != kEnter) {
      Local.PrintGlyphs(typed);
    } else {
      Local.Print(typed);
    }
    SendToCaller(c == kEnter ? "\r\n" : typed);
  };
  // A terminal that has gone away sends no ESC: the chat ends as if it had.
  while (platform_.Terminal().Present()) {
    // The caller is served first, as long as his characters wait.
    if (const std::optional<unsigned char> c = port_ ? port_->Receive() : std::nullopt) {
      if (IsErase(*c)) {
        erase();
      } else {
        show(*c, 12, true);
      }
      continue;
    }
    CarrierCheck();
    PollKeyboard();
    const std::optional<unsigned char> key = NextLocalKey();
    if (!key) {
      WaitForInput();
      continue;
    }
    if (*key == kEscape) break;
    if (IsErase(*key)) {
      erase();
    } else {
      show(*key, 9, false);
    }
  }

  // The caller's clock stood still during the chat. Minutes the sysop gave or took meanwhile
  // still count.
  VisitEnd = SecondsOfDay() + seconds_left + (VisitEnd - end_before);
  IdleDeadline = SecondsOfDay() + 240;
  OutText.clear();
  SendLine();
  InputText.clear();
  Send("Sysop CHAT Deactivated...", kBrightGreen);
  SendLine();
  SendLine();
  OutText = saved;
  SendLine();
}

void Visit::DropToDOS() {
  LocalTerminal& terminal = platform_.Terminal();
  // Without a terminal the sysop has nowhere to type, and a shell would read whatever the door's
  // standard input is.
  if (!terminal.Present()) return;

  OutText.clear();
  SendLine();
  OutText.clear();
  SendLine();
  Send("Sysop has dropped to DOS.  Please wait...", kYellow);
  SendLine();

  Local.ClearWindow();
  Local.Locate(1, (54 - static_cast<int>(ProductName.size())) / 2);
  Local.SetColour(kYellow, kBlue);
  Local.Print(" Type");
  Local.SetColour(kBrightWhite, kBlue);
  Local.Print(" EXIT ");
  Local.SetColour(kYellow, kBlue);
  Local.Print("to return to " + ProductName + " ");
  Local.NewLine();

  const double left_at = SecondsOfDay();
  const auto take_terminal_back = [&] {
    terminal.Resume();
    Local.Repaint();  // the shell has drawn over the screen, and may have resized it
  };
  terminal.Suspend();
  Local.HandOver();
  try {
    platform_.RunShell();
  } catch (...) {
    take_terminal_back();
    throw;
  }
  take_terminal_back();
  // The caller's time ran on during the shell; his inactivity limit did not, for he was told to
  // wait.
  IdleDeadline += SecondsOfDay() - left_at;

  Local.SetColour(kYellow, 0);
  Local.ClearWindow();
  StatusLine();
  CarrierCheck();
  OutText.clear();
  SendLine();
  Send("Sysop has returned from DOS, You may now resume...", kYellow);
  SendLine();
  Line(" ");
}

}  // namespace dustmarrow
