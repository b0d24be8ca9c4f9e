// How a test starts a built program: the program itself, or in a build for another machine the
// emulator that runs it there (the build's CMAKE_CROSSCOMPILING_EMULATOR, compiled into every
// test as DUSTMARROW_EMULATOR, its words separated by blanks: "qemu-aarch64 -L
// /usr/aarch64-linux-gnu"). A program under qemu-user cannot start another machine's program by
// itself: without binfmt the kernel refuses it, so the test names the emulator.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef DUSTMARROW_EMULATOR
#define DUSTMARROW_EMULATOR ""
#endif

namespace dustmarrow::testing {

// The emulator's words, none for a program of this machine.
inline std::vector<std::string> EmulatorWords() {
  std::istringstream words(DUSTMARROW_EMULATOR);
  std::vector<std::string> found;
  for (std::string word; words >> word;) found.push_back(word);
  return found;
}

// Whether `program` is a program of the machine the tests are built for, rather than one of the
// build machine (cmake, groff, a shell) or a script: only such a program needs the emulator.
inline bool IsProgramOfThisBuild(const std::string& program) {
#if defined(__aarch64__)
  constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__arm__)
  constexpr std::uint16_t kMachine = EM_ARM;
#elif defined(__x86_64__)
  constexpr std::uint16_t kMachine = EM_X86_64;
#else
  constexpr std::uint16_t kMachine = EM_NONE;
#endif
  std::ifstream file(program, std::ios::binary);
  unsigned char header[EI_NIDENT + 4] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (std::memcmp(header, ELFMAG, SELFMAG) != 0) return false;
  // e_machine follows e_type, in the file's own byte order (little-endian on every target).
  const auto machine =
      static_cast<std::uint16_t>(header[EI_NIDENT + 2] | (header[EI_NIDENT + 3] << 8));
  return machine == kMachine;
}

// The command line that runs `program` with `arguments`; its first word is what to execvp.
inline std::vector<std::string> ProgramCommand(const std::string& program,
                                               const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> words;
  if (IsProgramOfThisBuild(program)) words = EmulatorWords();
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// The same as one line for a shell, every word quoted.
inline std::string ShellCommand(const std::string& program) {
  std::string line;
  for (const std::string& word : ProgramCommand(program)) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += quoted + "' ";
  }
  line.pop_back();
  return line;
}

// The pointers execv wants, into `words`, which must outlive them.
inline std::vector<char*> ArgumentPointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace dustmarrow::testing
