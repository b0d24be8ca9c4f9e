// dustadmin: the sysop's tool for a game directory (see dustadmin.h and `dustadmin --help`).
#include "tools/dustadmin.h"

#include <iostream>
#include <string>
#include <vector>

#include "dustmarrow_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "dustadmin (Dustmarrow) " << dustmarrow::kProductVersion << '\n';
    return 0;
  }
  dustmarrow::SystemClock clock;
  return dustmarrow::admin::RunAdmin(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr, std::cin, clock);
}
