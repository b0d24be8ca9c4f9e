#include "game/news_screen.h"

#include <string>

#include "common/news.h"
#include "common/text_file.h"
#include "door/colours.h"

namespace dustmarrow {

void ShowNews(Visit& v) {
  v.ClearScreen();
  v.Line();
  v.Send(std::string(24, ' ') + v.Today(), kBrightWhite);
  v.SendLine();
  v.Send("                       Today's Newspaper", kBrightRed);
  v.SendLine();
  v.Send("                       -----------------", kYellow);
  v.SendLine();
  v.Send("   Dustmarrow             Dustmarrow             Dustmarrow", kBrightBlue);
  v.SendLine();
  v.BlankLines(2);
  // The paper's lines carry no colour of their own: they all show in this one.
  v.Send("", kBrightGreen);
  {
    TextReader paper(NewsFileForReading(v.GameDirectory()));
    std::string line;
    while (paper.ReadLine(line)) v.Line(line);
  }
  v.Line();
  v.PressEnter();
}

}  // namespace dustmarrow
