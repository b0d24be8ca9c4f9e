// dustleague: a town's part in a league of towns (see commands.h and `dustleague --help`).
#include <iostream>
#include <string>
#include <vector>

#include "league/commands.h"

int main(int argc, char** argv) {
  dustmarrow::SystemClock clock;
  return dustmarrow::league::RunLeague(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                       std::cerr, clock);
}
