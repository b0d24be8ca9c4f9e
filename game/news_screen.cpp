#include "game/news_screen.h"

#include <string>

#include "common/news.h"
#include "common/text_file.h"

namespace dustmarrow {

void ShowNews(Visit& v) {
  v.ClearScreen();
  v.Line();
  v.Send(std::string(24, ' ') + v.Today(), 15);
  v.SendLine();
  v.Send("                       Today's Newspaper", 12);
  v.SendLine();
  v.Send("                       -----------------", 14);
  v.SendLine();
  v.Send("   Dustmarrow             Dustmarrow             Dustmarrow", 9);
  v.SendLine();
  v.BlankLines(2);
  // The paper's lines carry no colour of their own: they all show in this one.
  v.Send("", 10);
  {
    TextReader paper(NewsFileForReading(v.GameDirectory()));
    std::string line;
    while (paper.ReadLine(line)) v.Line(line);
  }
  v.Line();
  v.PressEnter();
}

}  // namespace dustmarrow
