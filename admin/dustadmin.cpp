// dustadmin: the sysop's tool for a game directory (see dustadmin.h and `dustadmin --help`).
#include "admin/dustadmin.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  dustmarrow::SystemClock clock;
  return dustmarrow::admin::RunAdmin(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr, std::cin, clock);
}
