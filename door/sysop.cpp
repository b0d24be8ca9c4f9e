// The sysop's keys: drop to a shell, send the caller back, chat, the credits, five minutes more or
// less. Each runs at the next step of whatever the door is doing and returns into it. Only the
// sysop's own keyboard reaches these: bytes from the caller's line never go through the decoder.
#include <string>

#include "door/visit.h"

namespace dustmarrow {

void Visit::RunSysopKey(SysopKey key) {
  switch (key) {
    case SysopKey::kAltD:
      return DropToDOS();
    case SysopKey::kF10:
      return SysopReturn();
    case SysopKey::kF7:
      // The chat needs a caller on the line; in a local game F7 is not trapped at all.
      if (LocalMode == 0) SysopChat();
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
  Send("Sysop has requested that you return to ", 12);
  Send(BbsName, 14);
  SendLine();
  SendLine();
  LineCount = 1;
  SendLine();
  ExitToBBS();
}

namespace {

// One line of the credits box: three blanks, the sides, 62 columns inside.
std::string BoxLine(std::string_view inside) {
  std::string text(inside.substr(0, 62));
  text.resize(62, ' ');
  return "   \xB3" + text + "\xB3";
}

std::string Indented(int blanks, std::string_view text) {
  return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text);
}

std::string SideBySide(int blanks, std::string_view left, std::string_view right) {
  std::string text = Indented(blanks, left);
  text.resize(static_cast<std::size_t>(blanks) + 28, ' ');
  return text + std::string(right);
}

}  // namespace

void Visit::SysopCredits() {
  Send(" Please Wait While The Sysop Views The Credits! ", 12);
  SendLine();

  const std::string written_by = " This Door Was Written By: ";
  const std::string lines[] = {
      "   \xDA" + std::string(62, '\xC4') + "\xBF",
      BoxLine(written_by + "The Dustmarrow Team"),
      BoxLine(Indented(static_cast<int>(written_by.size()), "Tumbleweed Software Works")),
      BoxLine(" v1.0 (Beta)"),
      BoxLine(Indented(20, "Please Call")),
      BoxLine(Indented(19, "( " + ProductName + " )")),
      BoxLine(SideBySide(10, "Dry Gulch Station", "Marrow Creek Exchange")),
      BoxLine(SideBySide(10, "(555) 010-1889", "(555) 010-1890")),
      BoxLine(""),
      "   \xC0" + std::string(62, '\xC4') + "\xD9",
  };
  Local.ClearWindow();
  Local.NewLine();
  for (const std::string& line : lines) {
    Local.Print(line);
    Local.NewLine();
  }
  Local.NewLine();
  Local.Print(" Press Return to Continue...");
  // While the sysop reads, nothing is read from the caller and no guard runs.
  for (;;) {
    PollKeyboard();
    const std::optional<unsigned char> key = NextLocalKey();
    if (key == 13) break;
    if (!key) WaitForInput();
  }
  Local.ClearWindow();
  CarrierCheck();
  Send(" The Sysop is Now Done! ", 12);
  SendLine();
}

void Visit::SysopChat() {
  if (in_chat_) return;
  in_chat_ = true;
  const double seconds_left = VisitEnd - SecondsOfDay();
  const std::string saved = OutText;
  NoNewline = false;
  OutText.clear();
  SendLine();
  SendLine();
  Send("Sysop CHAT active...", 10);
  SendLine();
  Local.SetColour(15, 0);
  Local.Print("Sysop, press ESC to exit.");
  Local.NewLine();
  SendLine();
  Local.SetColour(11, 0);
  Local.Locate(Local.Row(), 1);
  CarrierCheck();

  const auto erase = [this] {
    Local.Print(LocalErase);
    SendToCaller(RemoteErase);
  };
  // Each side's typing in its own colour: the caller's in 12, the sysop's in 9.
  const auto show = [this](unsigned char c, int colour) {
    OutText.clear();
    SendText(colour);
    const std::string typed(1, static_cast<char>(c));
    Local.Print(typed);
    SendToCaller(c == 13 ? "\r\n" : typed);
  };
  for (;;) {
    if (const std::optional<unsigned char> c = Port ? Port->Receive() : std::nullopt) {
      if (*c == 8 || *c == 127) {
        erase();
      } else {
        show(*c, 12);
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
    if (*key == 27) break;
    if (*key == 8 || *key == 127) {
      erase();
    } else {
      show(*key, 9);
    }
  }

  VisitEnd = SecondsOfDay() + seconds_left;
  IdleDeadline = SecondsOfDay() + 240;
  OutText.clear();
  SendLine();
  InputText.clear();
  Send("Sysop CHAT Deactivated...", 10);
  SendLine();
  SendLine();
  in_chat_ = false;
  OutText = saved;
  SendLine();
}

void Visit::DropToDOS() {
  OutText.clear();
  SendLine();
  OutText.clear();
  SendLine();
  Send("Sysop has dropped to DOS.  Please wait...", 14);
  SendLine();

  Local.ClearWindow();
  Local.Locate(1, (54 - static_cast<int>(ProductName.size())) / 2);
  Local.SetColour(14, 1);
  Local.Print(" Type");
  Local.SetColour(15, 1);
  Local.Print(" EXIT ");
  Local.SetColour(14, 1);
  Local.Print("to return to " + ProductName + " ");
  Local.NewLine();

  LocalTerminal& terminal = platform_.Terminal();
  terminal.Write("\x1b[r\x1b[0m\x1b[?25h");
  terminal.Suspend();
  try {
    platform_.RunShell();
  } catch (...) {
    terminal.Resume();
    Local.Repaint();
    throw;
  }
  terminal.Resume();
  Local.Repaint();

  Local.SetColour(14, 0);
  Local.ClearWindow();
  StatusLine();
  CarrierCheck();
  OutText.clear();
  SendLine();
  Send("Sysop has returned from DOS, You may now resume...", 14);
  SendLine();
  Line(" ");
}

}  // namespace dustmarrow
