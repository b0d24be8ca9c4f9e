// The sysop's two status rows at the foot of the local screen: the caller, the door's title, the
// speed and the minutes left on row 24, the legend of the sysop's keys on row 25.
#include <string>

#include "door/visit.h"

namespace dustmarrow {

void Visit::StatusLine() {
  Local.SetWindow(1, 25);
  Local.ClearAll();
  OutText = "\x0c";
  Local.Locate(24, 1);
  Local.ShowCursor(false);
  Local.SetColour(12, 9);
  Local.Print(std::string(79, ' '));
  const std::string minutes = MinutesLeftText();
  MinutesShown = minutes;

  const std::string title = ProductName + " " + VersionText;
  int title_column = (79 - static_cast<int>(title.size())) / 2;
  Local.Locate(24, 2);
  Local.Print(CallerName);
  if (Local.Column() > title_column) title_column = Local.Column() + 1;
  Local.TabTo(title_column);
  Local.Print(title);
  Local.TabTo(60);
  Local.Print("(" + SpeedText + ")");
  Local.TabTo(76);
  Local.Print(minutes + " ");
  Local.NewLine();

  Local.Locate(25, 1);
  Local.SetColour(12, 9);
  Local.Print(std::string(79, ' '));
  Local.Locate(25, 2);
  Local.Print("[ALT-D]=Drop to DOS");
  Local.Locate(25, 24);
  Local.Print("[F10]=Return to WILDCAT");
  Local.Locate(25, 49);
  Local.Print("[F7]=Chat On");
  Local.Locate(25, 63);
  Local.Print("[F2]=Game Credits ");
  Local.Locate(24, 80);
  Local.Print(" ");
  Local.SetWindow(1, 23);

  SendText(14);
  OutText.clear();
  SendLine();
  Local.Locate(1, 1);
  Local.ShowCursor(true);
}

void Visit::TimeLeftDisplay() {
  if (MinutesLeftText() == MinutesShown) return;
  const LocalScreen::Cursor cursor = Local.SaveCursor();
  Local.SetWindow(1, 24);
  Local.Locate(24, 76);
  Local.ShowCursor(false);
  Local.SetColour(1, 15);
  Local.Print("     ");
  Local.Locate(24, 76);
  Local.SetColour(1, 15);
  Local.Print(MinutesLeftText());
  Local.SetWindow(1, 23);
  Local.RestoreCursor(cursor);
  Local.ShowCursor(true);
  MinutesShown = MinutesLeftText();
  Local.SetColour(11, 0);
}

}  // namespace dustmarrow
