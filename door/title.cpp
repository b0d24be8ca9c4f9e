#include "door/title.h"

#include "common/text_file.h"
#include "door/colours.h"

namespace dustmarrow {

void TitleScreen(Visit& v) {
  v.ClearScreen();
  // The warning takes the first of the two empty lines, so the title stays where it always is.
  if (v.Setup().small_screen) {
    v.Send("Small screen, partner: town wants 80x24", kBrightRed);
    v.SendLine();
    v.BlankLines(1);
  } else {
    v.BlankLines(2);
  }
  v.Send("                               " + v.ProductName + " ", kYellow);
  v.SendLine();
  v.BlankLines(17);
  v.Send("                            [ Enter To Start ] ", kBrightRed);
  v.ReadLine();
  v.SendLine();
  v.ClearScreen();
  OpeningScreen(v);
  v.PressEnter();
}

void OpeningScreen(Visit& v) {
  std::string line;
  if (v.Setup().GraphicsMode == "COLOR") {
    // The picture bypasses the output layer: its own escape sequences draw it, on the sysop's
    // terminal and at the caller's.
    TextReader picture(v.InstallFile("OPEN1.ANS"));
    while (picture.ReadLine(line)) {
      v.Local.WriteAnsiLine(line);
      if (!v.Setup().LocalMode) v.SendToCaller(line + "\r\n\r");
    }
    v.Local.EndAnsiPicture();
  } else if (v.Setup().GraphicsMode == "MONO") {
    v.Line();
    v.NewPage();
    TextReader picture(v.InstallFile("OPEN1.ASC"));
    while (picture.ReadLine(line)) {
      v.NewPage();  // the picture is never broken by the More prompt
      v.Line(line);
    }
    v.Line();
  }
}

}  // namespace dustmarrow
