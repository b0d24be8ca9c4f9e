// The sysop's two status rows at the foot of the local screen: the caller, the door's title, the
// speed and the minutes left on row 24, the legend of the sysop's keys on row 25.
#include <algorithm>
#include <string>

#include "door/colours.h"
#include "door/visit.h"

namespace dustmarrow {
namespace {

// The minutes field is the five columns 76 to 80 of row 24. A longer text (a thousand minutes and
// more, given with Up in a local game) would wrap onto the legend row and scroll the whole screen,
// status row and all, up into the print window: it loses its leading blank first, then whatever
// still does not fit.
constexpr std::size_t kMinutesFieldWidth = 5;
// The caller's character set, when the sysop asked for other than code page 437, between the
// speed (a modem speed takes columns 60 to 65) and the minutes.
constexpr int kCharsetColumn = 69;

constexpr char kFormFeed = 12;

std::string MinutesField(std::string text) {
  if (text.size() > kMinutesFieldWidth && text.front() == ' ') text.erase(0, 1);
  return text.substr(0, kMinutesFieldWidth);
}

}  // namespace

void Visit::StatusLine() {
  Local.SetWindow(1, 25);
  Local.ClearAll();
  OutText = kFormFeed;
  DrawStatusRows();

  if (setup_.caller_charset == Charset::kUtf8) {
    // A UTF-8 terminal may take the form feed for a line feed; the clear sequence has cleared and
    // homed it already. The sysop's screen still clears on it.
    OutText.clear();
    SendText(kYellow);
    Local.Print(std::string(1, kFormFeed));
  } else {
    SendText(kYellow);
  }
  OutText.clear();
  SendLine();
  Local.Locate(1, 1);
  Local.ShowCursor(true);
}

void Visit::DrawStatusRows() {
  Local.Locate(24, 1);
  Local.ShowCursor(false);
  Local.SetColour(kBrightRed, kBrightBlue);
  Local.Print(std::string(79, ' '));
  const std::string minutes = MinutesLeftText();
  minutes_shown_ = minutes;

  const std::string title = ProductName + " " + VersionText;
  int title_column = (79 - static_cast<int>(title.size())) / 2;
  Local.Locate(24, 2);
  // A name so long that the title would reach the speed's column is cut: past it, the speed and
  // the minutes would tab onto the legend row, and the line end there would scroll the whole
  // screen, status rows and all.
  const std::size_t longest_name = 60 - 2 - 1 - title.size();
  Local.Print(CallerName.substr(0, longest_name));
  if (Local.Column() > title_column) title_column = Local.Column() + 1;
  Local.TabTo(title_column);
  Local.Print(title);
  Local.TabTo(60);
  Local.Print("(" + setup_.SpeedText + ")");
  // After a speed longer than the modem speeds it moves right, and it is left out rather than
  // pushed into the minutes.
  const int charset_column = std::max(kCharsetColumn, Local.Column() + 1);
  if (!setup_.charset_shown.empty() &&
      charset_column + static_cast<int>(setup_.charset_shown.size()) < 76) {
    Local.TabTo(charset_column);
    Local.Print(setup_.charset_shown);
  }
  Local.TabTo(76);
  const std::string field = MinutesField(minutes);
  Local.Print(field.size() < kMinutesFieldWidth ? field + " " : field);
  Local.NewLine();

  Local.Locate(25, 1);
  Local.SetColour(kBrightRed, kBrightBlue);
  Local.Print(std::string(79, ' '));
  Local.Locate(25, 2);
  Local.Print("[ALT-D]=Drop to DOS");
  Local.Locate(25, 24);
  Local.Print("[F10]=Return to WILDCAT");
  Local.Locate(25, 49);
  Local.Print("[F7]=Chat On");
  Local.Locate(25, 63);
  Local.Print("[F2]=Game Credits ");
  // Column 80 of row 24 in the status colours, unless the minutes fill it already.
  if (field.size() < kMinutesFieldWidth) {
    Local.Locate(24, 80);
    Local.Print(" ");
  }
  Local.SetWindow(1, 23);
}

void Visit::WaitingScreen() {
  // The sysop's screen only: the caller's is his own until the title clears it, and he gets the
  // wait message where he stands. Start-up's minutes at the top left go with the clearing.
  Local.SetWindow(1, 25);
  Local.ClearAll();
  DrawStatusRows();
  Local.Locate(1, 1);
  Local.ShowCursor(true);
}

void Visit::TimeLeftDisplay() {
  if (MinutesLeftText() == minutes_shown_) return;
  const LocalScreen::Cursor cursor = Local.SaveCursor();
  Local.SetWindow(1, 24);
  Local.Locate(24, 76);
  Local.ShowCursor(false);
  Local.SetColour(kBlue, kBrightWhite);
  Local.Print("     ");
  Local.Locate(24, 76);
  Local.SetColour(kBlue, kBrightWhite);
  Local.Print(MinutesField(MinutesLeftText()));
  Local.SetWindow(1, 23);
  Local.RestoreCursor(cursor);
  Local.ShowCursor(true);
  minutes_shown_ = MinutesLeftText();
  Local.SetColour(kBrightCyan, 0);
}

}  // namespace dustmarrow
