// The price list a sysop writes for `dustguns`, as any bytes: read line by line from a file as
// the tool reads it (any line end, the DOS end-of-file mark), then checked and parsed.
//
// Beyond not crashing: every gun of a list without errors has a name of 1 to 25 characters, a
// cost not negative and a strength of at least 1; its line as `dustguns` writes it reads back as
// the same gun; and as a guns.dat record it shows in the shop under the same name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/guns.h"
#include "common/text_file.h"
#include "fuzz/require.h"
#include "admin/gun_list.h"

using dustmarrow::fuzzing::Require;

namespace {

// One file per fuzzing process, rewritten for every input and removed with its directory at exit.
class ListFile {
 public:
  ListFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dustguns-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    directory_ = pattern;
  }
  ~ListFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  std::filesystem::path Path() const { return directory_ / "GUNS.TXT"; }

 private:
  std::filesystem::path directory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dustmarrow;
  static const ListFile list_file;
  {
    std::ofstream out(list_file.Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> lines;
  TextReader reader(list_file.Path());
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);

  const GunList list = ParseGunList(lines);
  if (!list.errors.empty()) return 0;
  Require(!list.guns.empty(), "a list without errors holds a gun");
  for (const GunRecord& gun : list.guns) {
    Require(!gun.GunName.empty() && gun.GunName.size() <= kLongestGunName,
            "a gun's name is 1 to 25 characters");
    Require(gun.Cost >= 0 && gun.GunStrength >= 1, "a gun's numbers are in range");

    const GunList again = ParseGunList({FormatGunLine(gun)});
    Require(again.errors.empty() && again.guns.size() == 1, "a gun's own line is a list");
    const GunRecord& back = again.guns.front();
    Require(
        back.GunName == gun.GunName && back.Cost == gun.Cost && back.GunStrength == gun.GunStrength,
        "a gun's own line reads back as the gun");
    Require(ShownGunName(DecodeGun(EncodeGun(gun))) == gun.GunName,
            "a built gun shows in the shop under its name");
  }
  return 0;
}
