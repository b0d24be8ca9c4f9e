// The guards that watch a visit (carrier, time limit, time warnings) and the exits that end it.
// Every exit saves the cowboy, closes the files and the port, raises DTR so the board keeps the
// line, and then unwinds to the program's end.
#include <cmath>
#include <functional>

#include "common/errors.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "door/colours.h"
#include "door/door_program.h"
#include "door/visit.h"

namespace dustmarrow {

void Visit::SignalCheck() {
  if (platform_.TakeTerminate()) SilentExit();
  if (platform_.TakeResize()) Local.Repaint();
  if (!platform_.TakeHangUp()) return;
  // In a local game a hang-up means the sysop's own terminal went away.
  if (setup_.LocalMode) SilentExit();
  if (port_) CarrierLost();
  // Remote, but the port is not open yet: nothing to lose.
}

void Visit::CarrierCheck() {
  SignalCheck();
  if (setup_.LocalMode || !port_) return;
  if (!port_->CarrierDetect()) CarrierLost();
}

void Visit::CarrierLost() {
  Local.SetWindow(1, 25);
  Local.ClearAll();
  SavePlayer();
  for (int i = 0; i < 4; ++i) Local.NewLine();
  Local.SetColour(kBrightRed, 0);
  const int column = (51 - static_cast<int>(setup_.BbsName.size())) / 2;
  Local.TabTo(column < 1 ? 1 : column);
  Local.Print("Carrier Dropped - Returning to " + setup_.BbsName);
  CloseAndEnd(0);
}

void Visit::TimeCheck() {
  if (SecondsOfDay() <= VisitEnd) return;
  OutText.clear();
  SendText(kBrightRed);
  ShowNotice("TIME LIMIT EXCEEDED!");
  SilentExit();
}

void Visit::ShowNotice(const std::string& notice) {
  Local.Print(notice);
  Local.NewLine();
  if (!setup_.LocalMode) SendToCaller(notice + "\r");
}

void Visit::TimeWarning() {
  const double now = SecondsOfDay();
  if (now <= VisitEnd - 180) return;
  const int minutes = static_cast<int>(std::floor((VisitEnd - now) / 60.0));
  if (minutes == last_warned_minute_) return;
  const std::string text = "** You have" + AmountText(minutes) + " minutes remaining! **";
  Local.Print(text);
  Local.NewLine();
  last_warned_minute_ = minutes;
  if (!setup_.LocalMode) SendToCaller(text + "\n\a");
  SendLine();
}

void Visit::ExitToBBS() {
  LineCount = 1;
  SendLine();
  SavePlayer();
  Line(" ");
  Send(" Closing ", kBrightRed);
  Send(ProductName + " ", kBrightBlue);
  // The creaking door: the empty pieces send only the colour sequence, which spaces the letters
  // out on a slow line.
  for (const char* piece : {" C", "", "", " r", "", "", " e", "", " e", "", "", " k", "", "!!"}) {
    Send(piece, kBrightWhite);
  }
  SendLine();
  Send("         Returning to ", kBrightGreen);
  Send(setup_.BbsName + " ", kYellow);
  Send(". " + setup_.exit_wait + " ", kBrightRed);
  SendLine();
  CloseAndEnd(0);
}

void Visit::SilentExit() {
  SavePlayer();
  CloseAndEnd(0);
}

void Visit::InactivityExit() {
  SavePlayer();
  Line("No input in " + IdleMinutes + " minutes!  Returning to BBS.");
  CloseAndEnd(0);
}

namespace {

const char* ClassLine(int code) {
  switch (code) {
    case 57:
      return "Comm Port I/O Error";
    case 64:
      return "Bad file name specified";
    case 53:
      return "File not found";
    case 70:
      return "Permission denied";
    case 68:
      return "Device unavailable";
    case 73:
      return "Advanced feature unavailable";
    default:
      return nullptr;
  }
}

// A number as an item of the error log: a blank (or the minus sign) before it, one blank after.
std::string LogNumber(int number) {
  return AmountText(number) + " ";
}

}  // namespace

void Visit::ErrorTrap(int code, int line, const std::string& failure) {
  // A failure inside the trap (the port gone, the disk full) must not stop it: each step that
  // fails is skipped, output stops once sending has failed, and the visit still ends through the
  // closing steps.
  if (in_error_trap_) CloseAndEnd(1);
  in_error_trap_ = true;
  // It names paths from the board's files and the command line, which may hold anything.
  failure_report_ = PrintableLine(failure);
  bool can_send = true;
  const auto say = [&](const std::function<void()>& output) {
    if (!can_send) return;
    try {
      output();
    } catch (const std::exception&) {
      can_send = false;
    }
  };
  say([&] {
    if (const char* class_line = ClassLine(code)) Line(class_line);
    Line("Please notify SYSOP: Pgm failure in " + ProductName);
    Line("Error " + AmountText(code) + " in line " + AmountText(line));
  });
  try {
    AppendTextLine(GameFile("dustm.err"), ProductName + " ERROR" + LogNumber(code) + "at line" +
                                              LogNumber(line) + "on " + Today() + " at " +
                                              TimeNow());
    // The code alone does not tell the sysop which file or device failed, nor why.
    if (!failure_report_.empty()) AppendTextLine(GameFile("dustm.err"), "  " + failure_report_);
  } catch (const std::exception&) {
    // The log could not be written; the report on the screen is all the sysop gets.
  }
  say([&] {
    LineCount = 1;
    SendLine();
  });
  try {
    SavePlayer();
  } catch (const std::exception&) {
    // Nothing more can be done for the record here.
  }
  say([&] {
    Send("\xAE Closing the ", kBrightRed);
    Send(ProductName + " ", kBrightWhite);
    Send("Door and Returning to BBS -- Please Wait \xAF", kBrightRed);
    SendLine();
  });
  CloseAndEnd(1);
}

void Visit::CloseAndEnd(int status) {
  sysop_keys_armed_ = false;
  Players.reset();
  Mail.reset();
  lock_.reset();  // the cowboy is off line once his record is written
  if (port_) {
    try {
      port_->RaiseDtr();
      port_->Close();
    } catch (const std::exception&) {
      // The port is going away whatever it answers.
    }
    port_.reset();
  }
  throw VisitOver{status};
}

}  // namespace dustmarrow
