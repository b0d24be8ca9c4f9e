// DOOR.SYS, the drop file of the 1990s boards, in its 31-line and 52-line forms.
#include "common/text.h"
#include "door/drop_reading.h"

namespace dustmarrow::drop_files {

void ReadDoorSys(FileReader& r) {
  const std::vector<std::string>& lines = r.lines();
  const std::string* port_line = r.Required(1, "the port");
  if (r.refused()) return;
  const std::optional<int> port = ComNumber(*port_line);
  if (!port) {
    r.Refuse(r.Where(1) + ": the port " + Quoted(*port_line) + " is not COM0: to COM99:");
    return;
  }
  r.Speed(2);
  r.Node(4);
  const std::string* full_name = r.Required(10, "the caller's name");
  if (r.refused()) return;
  // Only the 52-line form has the handle.
  r.CallerName(*full_name, 10, lines.size() >= 36 ? 36 : 0);
  if (const std::optional<long> user = WholeNumber(LineOf(lines, 26)); user && *user >= 0) {
    r.info().caller_key = std::to_string(*user);
    r.Note("caller's user number: " + r.info().caller_key + " (" + r.Where(26) + ")");
  }
  r.Minutes(19);
  const std::string graphics = Upper(Trim(LineOf(lines, 20)));
  if (graphics == "GR" || graphics == "RIP") {
    r.Colour(true, r.Where(20) + " " + Quoted(graphics));
  } else {
    r.Colour(false, graphics.empty() ? "no graphics on " + r.Where(20)
                                     : r.Where(20) + " " + Quoted(graphics));
  }
  r.BbsName(0);
  if (r.refused() || r.LineOption()) return;
  if (*port == 0) {
    r.Local(r.Where(1) + " says COM0:");
  } else {
    r.Serial(*port, 1, 2);
  }
}

}  // namespace dustmarrow::drop_files
