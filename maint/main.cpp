// dustmaint: the nightly maintenance run, in the game's directory (the current one). Reports a
// failure as one line on the standard error and ends with status 1; what it had not finished is
// left as it was.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "common/clock.h"
#include "common/random.h"
#include "maint/console.h"
#include "maint/run.h"

int main() {
  dustmarrow::maint::Console console(std::cout, ::isatty(STDOUT_FILENO) == 1);
  try {
    dustmarrow::SystemClock clock;
    dustmarrow::BasicRandom random;  // never seeded: every night draws the same sequence
    dustmarrow::maint::RunMaintenance(std::filesystem::current_path(), clock, random, console);
    return 0;
  } catch (const std::exception& error) {
    console.Finish();
    std::cout.flush();
    std::cerr << "dustmaint: " << error.what() << '\n';
    return 1;
  }
}
