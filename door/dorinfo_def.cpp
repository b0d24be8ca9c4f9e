// DORINFO<n>.DEF, the thirteen-line drop file of the older boards.
#include "common/text.h"
#include "door/drop_reading.h"

namespace dustmarrow::drop_files {

namespace {

// "<baud> BAUD,<parity>,<bits>,<stop>" as the settings after the speed; empty when not so.
std::string DorInfoSettings(std::string_view text) {
  // The part before the first comma is the speed, which FileReader::Speed reads from the same
  // line. "57600 BAUD,n,8,1" comes out as ",N,8,1,CS,DS,CD".
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {};
  std::vector<std::string> fields;
  std::string_view rest = text.substr(comma + 1);
  for (;;) {
    const std::size_t next = rest.find(',');
    fields.emplace_back(Upper(Trim(rest.substr(0, next))));
    // The last field must leave the loop here: npos + 1 wraps to 0, so remove_prefix would drop
    // nothing and the loop would never end.
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  // Fields after the third are ignored, but fewer than three, or one outside the accepted values,
  // gives up all the settings rather than some.
  if (fields.size() < 3) return {};
  const bool parity = fields[0] == "N" || fields[0] == "E" || fields[0] == "O";
  const bool bits = fields[1] == "7" || fields[1] == "8";
  const bool stop = fields[2] == "1" || fields[2] == "2";
  if (!parity || !bits || !stop) return {};
  return "," + fields[0] + "," + fields[1] + "," + fields[2] + ",CS,DS,CD";
}

}  // namespace

void ReadDorInfo(FileReader& r) {
  const std::vector<std::string>& lines = r.lines();
  r.BbsName(1);
  const std::string* port_line = r.Required(4, "the port");
  // Required returns null only together with a refusal, so this check also guards the dereference
  // below.
  if (r.refused()) return;
  const std::optional<int> port = ComNumber(*port_line);
  if (!port) {
    r.Refuse(r.Where(4) + ": the port " + Quoted(*port_line) + " is not COM0 to COM99");
    return;
  }
  r.Speed(5);
  r.info().LineSettings = DorInfoSettings(LineOf(lines, 5));
  const std::string* first = r.Required(7, "the caller's first name");
  if (r.refused()) return;
  const std::string first_name(Trim(*first));
  std::string last_name(Trim(LineOf(lines, 8)));
  // Some boards write a one-word name on both lines.
  if (Upper(last_name) == Upper(first_name)) last_name.clear();
  // The 0 says that this format has no handle line, so CallerName refuses under --alias.
  r.CallerName(last_name.empty() ? first_name : first_name + " " + last_name, 7, 0);
  const std::string graphics(Trim(LineOf(lines, 10)));
  if (graphics.empty()) {
    r.Colour(false, "no graphics on " + r.Where(10));
  } else if (const std::optional<long> code = WholeNumber(graphics); code && *code >= 0) {
    // 0 means plain text, and 1 and 2 both mean colour.
    r.Colour(*code >= 1, r.Where(10) + " " + Quoted(graphics));
  } else {
    r.Refuse(r.Where(10) + ": the graphics " + Quoted(graphics) + " is not 0, 1 or 2");
  }
  r.Minutes(12);
  // With no line to read, only --node can set the node here.
  r.Node(0);
  // A refusal from the graphics or the minutes does not return at once; it is caught here, before
  // a connection is chosen.
  if (r.refused() || r.LineOption()) return;
  if (*port == 0) {
    r.Local(r.Where(4) + " says COM0");
  } else {
    r.Serial(*port, 4, 5);
  }
}

}  // namespace dustmarrow::drop_files
