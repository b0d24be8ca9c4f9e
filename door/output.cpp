// The output layer: every text of the door goes to the sysop's screen and, with its colour
// sequence ahead of it, to the caller. Lines are counted for the More prompt, and the guards run
// here: the carrier after every piece sent, the time limit after every line.
#include "door/colours.h"
#include "door/visit.h"

namespace dustmarrow {

void Visit::SendText(int colour) {
  PollKeyboard();
  Local.SetColour(colour, 0);
  AnsiPrefix = setup_.ColourTable.Colour[colour & 15];
  Local.Print(OutText);
  CarrierCheck();
  if (!setup_.LocalMode) SendToCaller(AnsiPrefix + OutText);
  OutText.clear();
  AnsiPrefix.clear();
}

void Visit::SendLine() {
  PollKeyboard();
  if (NoNewline) {
    NoNewline = false;
    Local.Print(OutText);
    if (!setup_.LocalMode) {
      SendToCaller(AnsiPrefix);
      AnsiPrefix.clear();
      SendToCaller(OutText);
      CarrierCheck();
    }
    OutText.clear();
  } else {
    ++LineCount;
    Local.Print(OutText);
    Local.NewLine();
    if (!setup_.LocalMode) {
      SendToCaller(AnsiPrefix + OutText + "\r\n");
      AnsiPrefix.clear();
      CarrierCheck();
    }
    OutText.clear();
  }
  if (LineCount == 23) MorePrompt();
  TimeCheck();
  TimeWarning();
}

void Visit::MorePrompt() {
  if (LineCount != 23 || NonStop) {
    LineCount = 0;
    return;
  }
  SendLine();
  for (;;) {
    Send("More ", kBrightBlue);
    Send("[", kBrightRed);
    Send("y", kBrightBlue);
    Send("/", kBrightRed);
    Send("n", kBrightBlue);
    Send("/", kBrightRed);
    Send("c", kBrightBlue);
    Send("] ", kBrightRed);
    SendLine();
    Send("", kBrightGreen);
    ReadLine();
    InputText = Choice();
    if (InputText.empty() || InputText == "Y") {
      LineCount = 0;
      return;
    }
    if (InputText == "C") {
      NonStop = true;
      LineCount = 0;
      return;
    }
    // "N" goes on with the listing at once; the answer's own line end has already counted as the
    // first line of the next page, so that page is one line shorter.
    if (InputText == "N") return;
  }
}

void Visit::ClearScreen() {
  PollKeyboard();
  AnsiPrefix = setup_.ColourTable.Clear;
  // A UTF-8 terminal clears on ESC [2J without homing the cursor, as a BBS terminal does.
  if (setup_.caller_charset == Charset::kUtf8 && !AnsiPrefix.empty()) AnsiPrefix += "\x1b[H";
  Local.Print(OutText);
  CarrierCheck();
  if (!setup_.LocalMode) SendToCaller(AnsiPrefix + OutText);
  OutText.clear();
  AnsiPrefix.clear();
  Local.ClearWindow();
  StatusLine();
}

void Visit::PressEnter() {
  LineCount = 0;
  Send("Press ", kBrightWhite);
  Send("[ENTER]", kBrightRed);
  Send(" to continue...", kBrightWhite);
  ReadLine();
}

}  // namespace dustmarrow
