// DOOR32.SYS, the eleven-line drop file of the boards that hand a door a socket or a serial
// line by its descriptor.
#include "common/text.h"
#include "door/drop_reading.h"

namespace dustmarrow::drop_files {

void ReadDoor32(FileReader& r) {
  const std::vector<std::string>& lines = r.lines();
  const std::string* comm_line = r.Required(1, "the comm type");
  const std::string* handle_line = r.Required(2, "the comm or socket handle");
  if (r.refused()) return;
  const std::optional<long> comm = WholeNumber(*comm_line);
  if (!comm || *comm < 0 || *comm > 2) {
    r.Refuse(r.Where(1) + ": the comm type " + Quoted(*comm_line) +
             " is not 0 (local), 1 (serial) or 2 (telnet)");
    return;
  }
  const std::optional<long> handle = WholeNumber(*handle_line);
  // -1 passes because boards write it when they have no handle to give, and the upper bound keeps
  // the later cast to int from losing anything.
  if (!handle || *handle < -1 || *handle > 65535) {
    r.Refuse(r.Where(2) + ": the handle " + Quoted(*handle_line) + " is not a descriptor number");
    return;
  }
  r.Speed(3);
  r.BbsName(4);
  r.BoardSoftware(4);
  r.CallerName(LineOf(lines, 6), 6, 7);
  // A missing, unreadable or negative user number refuses nothing: caller_key is simply not set
  // here. Zero counts as a number.
  if (const std::optional<long> user = WholeNumber(LineOf(lines, 5)); user && *user >= 0) {
    r.info().caller_key = std::to_string(*user);
    r.Note("caller's user number: " + r.info().caller_key + " (" + r.Where(5) + ")");
  }
  r.Minutes(9);
  const std::string* emulation = LineAt(lines, 10);
  // A missing or blank line means no colour, but text that is no number, or a negative one,
  // refuses the file. 0 gives no colour, 1 and above give it.
  if (emulation == nullptr || Trim(*emulation).empty()) {
    r.Colour(false, "no emulation on " + r.Where(10));
  } else if (const std::optional<long> code = WholeNumber(*emulation); code && *code >= 0) {
    r.Colour(*code >= 1, r.Where(10) + " " + Quoted(*emulation));
  } else {
    r.Refuse(r.Where(10) + ": the emulation " + Quoted(*emulation) + " is not a number");
  }
  r.Node(11);
  // Even when LineOption ends the work here, the comm type and handle have already had to pass
  // their checks.
  if (r.refused() || r.LineOption()) return;

  const int descriptor = static_cast<int>(*handle);
  const std::string says = r.Where(1) + " says " + std::to_string(*comm);
  if (*comm == 0) {
    r.Local(says);
  } else if (*comm == 1) {
    // A serial handle need only be open, while a telnet one must be a connected socket. Failing
    // that, serial is refused and telnet falls back to standard I/O.
    if (r.probe()(descriptor) == DescriptorKind::kClosed) {
      r.Refuse(says + ", a serial line on the handle of line 2, but descriptor " +
               std::to_string(descriptor) + " is not open");
      return;
    }
    r.info().line.kind = LineRequest::Kind::kInheritedSerial;
    r.info().line.descriptor = descriptor;
    r.Note("caller: on the inherited serial line " + std::to_string(descriptor) + " (" + says +
           ")");
  } else if (r.probe()(descriptor) == DescriptorKind::kConnectedSocket) {
    r.Socket(descriptor, says + " with the socket " + std::to_string(descriptor) + " on line 2");
  } else {
    // Boards that hand a native door its caller on standard I/O still write a socket's number
    // here (their own, or -1).
    r.Stdio(says + ", and line 2's handle " + std::to_string(descriptor) +
            " is not an open, connected socket");
  }
}

}  // namespace dustmarrow::drop_files
