// The caller's line as today's boards hand it over, over the real things: socketpairs and loopback
// TCP for the sockets, pseudo-terminals for standard I/O and an inherited serial line.
#include "platform/stream_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/errors.h"
#include "platform/linux_platform.h"
#include "tests/platform/pty_helpers.h"

namespace dustmarrow {
namespace {

using namespace std::string_literals;

// Both ends of a connected stream: the door's (handed to the platform) and the caller's.
struct Connection {
  // The number is handed to the line as it is, without a dup, so a test that wants to look at the
  // board's side after the line closes must make its own copy first.
  int door = -1;
  int caller = -1;
  // Resetting the number to -1 makes a second call do nothing, so a test may close the caller's
  // end early and the destructor will not close a number that has since been reused.
  void CloseCaller() {
    if (caller >= 0) ::close(caller);
    caller = -1;
  }
  ~Connection() {
    CloseCaller();
    // The door's end belongs to the line once opened; closing it again would be harmless only
    // if the number had not been reused, so it is left.
  }
};

Connection SocketPair() {
  int ends[2];
  // This helper returns a value, so it cannot use the ASSERT macros, which return from a void
  // function; without a pair no test could go on, hence the abort.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  return {ends[0], ends[1]};
}

// A loopback TCP listener on a free port.
class Listener {
 public:
  // Leaves the port at 0 so that the kernel picks a free one, then asks getsockname which it was.
  // A failure is only recorded, not reported: the caller checks it, and may skip the IPv6 cases on
  // a machine that has no such address.
  explicit Listener(int family = AF_INET) {
    descriptor_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (family == AF_INET) {
      struct sockaddr_in address {};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ok_ = ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    } else {
      struct sockaddr_in6 address {};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_loopback;
      ok_ = ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Listening is tried only when the bind worked, so one flag answers for both steps.
    ok_ = ok_ && ::listen(descriptor_, 4) == 0;
    struct sockaddr_storage bound {};
    socklen_t length = sizeof bound;
    ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&bound), &length);
    // The port lies in a different structure for each family and in network byte order, so it is
    // converted before it is used in a request.
    port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                    : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  }
  ~Listener() { ::close(descriptor_); }
  bool Ok() const { return ok_; }
  int Port() const { return port_; }
  int Accept() { return ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC); }

 private:
  int descriptor_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

LineRequest StdioRequest() {
  LineRequest request;
  request.kind = LineRequest::Kind::kStdio;
  return request;
}

// With telnet false the bytes pass as they are; with it true, protocol sequences are taken out of
// the input and a 0xFF byte is doubled on the way out.
LineRequest SocketRequest(int descriptor, bool telnet = false) {
  LineRequest request;
  request.kind = LineRequest::Kind::kSocket;
  request.descriptor = descriptor;
  request.telnet = telnet;
  return request;
}

TEST(SocketLine, CarriesEveryByteValueExactlyBothWays) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door));
  // The s suffix keeps the NUL at the end of the literal; as a plain C string it would stop after
  // the second CR. CR LF and CR NUL are the pairs a telnet layer would alter, so they show that
  // none is at work here.
  const std::string bytes = testing::EveryByteValue() + "\r\n\r\0"s + testing::EveryByteValue();
  EXPECT_TRUE(line->CarrierDetect());
  line->Send(bytes);
  EXPECT_EQ(testing::ReadBytes(connection.caller, bytes.size()), bytes);
  testing::WriteAll(connection.caller, bytes);
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, bytes.size()), bytes);
  EXPECT_FALSE(line->Receive());
  EXPECT_TRUE(line->CarrierDetect());
}

TEST(SocketLine, TelnetOnTheSocketKeepsTheProtocolFromTheGame) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door, true));
  // In order: IAC WILL window size, the typed Y, a window size subnegotiation giving 80 columns
  // (0x50) by 25 rows (0x19) and closed by IAC SE, then CR NUL, telnet's form of a bare CR. Only Y
  // and CR are the caller's typing, so two bytes must come out.
  testing::WriteAll(connection.caller, "\xff\xfb\x1fY\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\r\0"s);
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 2), "Y\r");
  // 0xFF is telnet's escape byte and has to be doubled to arrive as data, while 0xDB goes through
  // unchanged: two bytes sent make three on the wire.
  line->Send("\xdb\xff");
  EXPECT_EQ(testing::ReadBytes(connection.caller, 3), "\xdb\xff\xff");
}

TEST(SocketLine, NegotiatingTheDoorOffersEchoAndGoAheadSuppressionFirst) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  LineRequest request = SocketRequest(connection.door, true);
  request.negotiate = true;
  const auto line = platform->OpenCallerLine(request);
  line->Send("hi");
  // Two offers of three bytes, IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD, come before the two
  // bytes of text, which makes eight.
  EXPECT_EQ(testing::ReadBytes(connection.caller, 8), "\xff\xfb\x01\xff\xfb\x03hi");
}

// However the caller's going is first noticed, the carrier is gone from then on, nothing fails,
// and the door's wait sleeps instead of spinning on the dead descriptor.
TEST(SocketLine, EveryCallTakesTheCallersGoingAsALostCarrier) {
  const struct {
    const char* noticed_by;
    std::function<void(Platform&, CallerLine&)> notice;
  } kCases[] = {
      {"CarrierDetect", [](Platform&, CallerLine& line) { EXPECT_FALSE(line.CarrierDetect()); }},
      {"Send (EPIPE)",
       [](Platform&, CallerLine& line) { EXPECT_NO_THROW(line.Send(std::string(300000, 'x'))); }},
      {"Receive (end of file)", [](Platform&, CallerLine& line) { EXPECT_FALSE(line.Receive()); }},
      {"Wait",
       [](Platform& platform, CallerLine& line) {
         platform.Wait(600000);  // a broken wait would sleep ten minutes here
         // The wait only says that something happened on the line; it is the read after it that
         // meets the end of file.
         line.Receive();
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.noticed_by);
    const auto platform = MakeLinuxPlatform();
    Connection connection = SocketPair();
    const auto line = platform->OpenCallerLine(SocketRequest(connection.door, true));
    ASSERT_TRUE(line->CarrierDetect());
    connection.CloseCaller();
    c.notice(*platform, *line);
    EXPECT_FALSE(line->CarrierDetect());
    // The carrier is already known to be lost here, so this send must neither throw nor wait for
    // room, whichever call noticed the loss.
    EXPECT_NO_THROW(line->Send(std::string(100000, 'x')));
    EXPECT_FALSE(line->Receive());
    // A descriptor at end of file stays readable for good, so a platform that went on watching it
    // would return from each wait at once and run far past this count.
    EXPECT_LE(testing::WaitsInHalfASecond(*platform), 12);
    EXPECT_NO_THROW(line->RaiseDtr());
    EXPECT_NO_THROW(line->Close());
  }
}

TEST(SocketLine, WhatTheCallerTypedBeforeHeLeftIsStillRead) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door));
  testing::WriteAll(connection.caller, "Q\r");
  // The two bytes are already in the door's socket buffer, so the close comes after them in the
  // stream. A line that reported the loss before emptying the buffer would drop the caller's last
  // command.
  connection.CloseCaller();
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 2), "Q\r");
  EXPECT_FALSE(line->Receive());
  EXPECT_FALSE(line->CarrierDetect());
}

// What arrived together is read off the socket in one go; the bytes the line holds are waiting
// input for the door's wait, and typing the caller sent before he left still counts as his.
TEST(SocketLine, BytesReadInOneBlockAreWaitingInputEvenAfterTheCallerHasLeft) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door));
  testing::WriteAll(connection.caller, "ab\r");
  connection.CloseCaller();
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 1), "a");
  EXPECT_TRUE(line->CarrierDetect()) << "two of his bytes are still to be read";
  EXPECT_TRUE(testing::WokenBy(*platform, "the bytes the line holds"));
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 2), "b\r");
  EXPECT_FALSE(line->Receive());
  EXPECT_FALSE(line->CarrierDetect());
}

// A flood far larger than a block comes through whole and in order, telnet or not, and a
// subnegotiation of megabytes never reaches the game.
TEST(SocketLine, AFloodArrivesWholeAndTheProtocolsOwnBytesStayOut) {
  std::string flood;
  for (int i = 0; i < 200000; ++i) flood += static_cast<char>('a' + i % 26);
  struct {
    const char* name;
    bool telnet;
    std::string sent;
  } const kCases[] = {
      {"plain", false, flood},
      {"telnet", true, "\xff\xfa\x18" + std::string(3 << 20, 'z') + "\xff\xf0" + flood},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto platform = MakeLinuxPlatform();
    Connection connection = SocketPair();
    const auto line = platform->OpenCallerLine(SocketRequest(connection.door, c.telnet));
    std::thread caller([&] { testing::WriteAll(connection.caller, c.sent); });
    EXPECT_EQ(testing::ReceiveBytes(*platform, *line, flood.size()), flood);
    caller.join();
    EXPECT_FALSE(line->Receive());
  }
}

TEST(SocketLine, ALargeSendArrivesWholeAndInOrderWhileTheCallerReadsSlowly) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door, true));
  std::string screen;
  while (screen.size() < 4 * 1024 * 1024) screen += testing::EveryByteValue();
  // What the wire must carry: telnet is on, so each 0xFF of the screen appears twice and the
  // comparison has to be made with this longer text.
  std::string expected;
  for (const char c : screen) {
    expected += c;
    if (c == '\xff') expected += c;
  }
  std::string arrived;
  // The reader has to run beside the send, because 4 MiB is more than the socket holds and the
  // send can finish only as room is made. The time limit keeps a send that loses bytes from
  // leaving this thread waiting for ever.
  std::thread reader([&] {
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    while (arrived.size() < expected.size() && testing::SteadyMillis() < give_up) {
      char chunk[4096];
      const ssize_t count = ::read(connection.caller, chunk, sizeof chunk);
      if (count > 0) arrived.append(chunk, static_cast<std::size_t>(count));
      // Zero means the door's end is closed, after which no more bytes can come.
      if (count == 0) break;
      ::usleep(100);
    }
  });
  EXPECT_NO_THROW(line->Send(screen));
  reader.join();
  EXPECT_TRUE(arrived == expected) << arrived.size() << " of " << expected.size() << " bytes";
}

TEST(SocketLine, ASendThatNothingTakesFailsInsteadOfHanging) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  StreamLineOptions options;
  options.stall_limit_ms = 200;
  // Opened directly and not through the platform, because a line request as used here has no place
  // for the stall limit.
  const auto line = OpenSocketLine(connection.door, options);
  // The caller never reads, so the buffers fill and the remainder makes no progress for 200 ms.
  // The size must stay well above what the socket buffers hold, or the send would simply succeed.
  EXPECT_THROW(line->Send(std::string(16 * 1024 * 1024, 'x')), PortError);
  EXPECT_TRUE(line->CarrierDetect()) << "a stalled caller is still there";
}

TEST(SocketLine, AfterOneSendHasTimedOutTheNextOnesGiveUpSooner) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  StreamLineOptions options;
  options.stall_limit_ms = 2500;
  const auto line = OpenSocketLine(connection.door, options);
  EXPECT_THROW(line->Send(std::string(16 * 1024 * 1024, 'x')), PortError);
  const std::int64_t start = testing::SteadyMillis();
  // Eight bytes are enough to stall, because the first send left the buffers full and nobody has
  // read since. A door reporting its failure to the same dead caller must not pay the full limit
  // for each message.
  EXPECT_THROW(line->Send("Error 57"), PortError);
  EXPECT_LT(testing::SteadyMillis() - start, 2500) << "the send waited the whole limit again";
}

TEST(SocketLine, TheBoardsHangUpEndsAStalledSendAtOnce) {
  // The platform must exist before the thread sends SIGHUP, as its handler turns the signal into a
  // flag; the default action would end the test process.
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  const auto line = platform->OpenCallerLine(SocketRequest(connection.door));
  std::thread board([] {
    ::usleep(100000);
    ::kill(::getpid(), SIGHUP);
  });
  const std::int64_t start = testing::SteadyMillis();
  // A hang-up counts as a lost carrier and not as a failed port, so the send returns normally and
  // what was left of the text is dropped.
  EXPECT_NO_THROW(line->Send(std::string(16 * 1024 * 1024, 'x')));
  board.join();
  EXPECT_LT(testing::SteadyMillis() - start, 10000) << "the send waited for its stall limit";
  EXPECT_FALSE(line->CarrierDetect());
  // The send has seen the hang-up but must leave the flag set, so that the door's own loop still
  // learns of it.
  EXPECT_TRUE(platform->TakeHangUp());
}

TEST(SocketLine, CloseLeavesTheBoardsConnectionAsItWas) {
  const auto platform = MakeLinuxPlatform();
  Connection connection = SocketPair();
  // A dup shares the open file description, and with it the status flags. A door that left
  // O_NONBLOCK set would thus change the board's descriptor too, which is what the comparison
  // after the close looks for.
  const int boards_copy = ::dup(connection.door);
  const int flags = ::fcntl(boards_copy, F_GETFL);
  auto line = platform->OpenCallerLine(SocketRequest(connection.door));
  line->Send("bye\r\n");
  line->Close();
  EXPECT_EQ(::fcntl(boards_copy, F_GETFL), flags);
  // Still connected both ways: the board takes the caller back.
  testing::WriteAll(boards_copy, "menu");
  // Five bytes from the door and four from the board, in that order: the close lost nothing and
  // did not shut the connection down.
  EXPECT_EQ(testing::ReadBytes(connection.caller, 9), "bye\r\nmenu");
  testing::WriteAll(connection.caller, "x");
  EXPECT_EQ(testing::ReadBytes(boards_copy, 1), "x");
  ::close(boards_copy);
}

TEST(SocketLine, ADescriptorThatIsNoConnectedSocketIsRefusedSayingWhatWasFound) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
  const int datagram = ::socket(AF_INET, SOCK_DGRAM, 0);
  // Each case fails at a different check: no descriptor at all, a descriptor of another kind, a
  // stream socket without a peer, and a socket of the wrong type. The message must also name the
  // descriptor number, so that the sysop can find it in the board's set-up.
  const struct {
    int descriptor;
    int error_number;
    const char* said;
  } kCases[] = {
      {-1, EBADF, "not open"},
      {999, EBADF, "not open"},
      {pipe_ends[0], ENOTSOCK, "found a pipe"},
      {unconnected, ENOTCONN, "no caller connected"},
      {datagram, ENOTSOCK, "not a stream"},
  };
  const auto platform = MakeLinuxPlatform();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.said);
    try {
      platform->OpenCallerLine(SocketRequest(c.descriptor));
      ADD_FAILURE() << "opened";
    } catch (const FileError& error) {
      EXPECT_EQ(error.ErrorNumber(), c.error_number);
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("descriptor " + std::to_string(c.descriptor)),
                std::string::npos)
          << error.what();
    }
  }
  for (const int descriptor : {pipe_ends[0], pipe_ends[1], unconnected, datagram}) {
    ::close(descriptor);
  }
}

// Waits until the far end of a TCP connection has acknowledged everything sent on `socket`, so
// that it lies in the far end's socket; false on giving up.
bool Delivered(int socket) {
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  int unacknowledged = 0;
  // SIOCOUTQ counts the bytes in the send queue that the peer has not acknowledged; at 0 they have
  // reached the far end's socket, whether or not they have been read there.
  while (::ioctl(socket, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0) {
    if (testing::SteadyMillis() > give_up) return false;
    ::usleep(1000);
  }
  return unacknowledged == 0;
}

LineRequest ConnectRequest(const std::string& host, int port) {
  LineRequest request;
  request.kind = LineRequest::Kind::kConnect;
  request.host = host;
  request.tcp_port = port;
  return request;
}

TEST(ConnectLine, ConnectsBackToABoardOnThisMachineByEachOfItsNames) {
  const auto platform = MakeLinuxPlatform();
  Listener v4;
  ASSERT_TRUE(v4.Ok());
  Listener v6(AF_INET6);
  const struct {
    // The same listener serves several spellings, so upper case and the bracketed IPv6 form must
    // lead to the same place as the plain ones.
    const char* host;
    Listener* listener;
  } kCases[] = {
      {"127.0.0.1", &v4}, {"localhost", &v4}, {"LOCALHOST", &v4}, {"::1", &v6}, {"[::1]", &v6}};
  for (const auto& c : kCases) {
    if (!c.listener->Ok()) continue;  // no IPv6 on this machine
    SCOPED_TRACE(c.host);
    // This returns before anyone has called accept, since the kernel completes the handshake for a
    // listening socket. That is why one thread can play both sides.
    auto line = platform->OpenCallerLine(ConnectRequest(c.host, c.listener->Port()));
    const int board = c.listener->Accept();
    ASSERT_GE(board, 0);
    line->Send("Dustmarrow\r\n");
    testing::WriteAll(board, "Y\r");
    EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 2), "Y\r");
    testing::WriteAll(board, "unread");
    // In the door's socket before it closes, so that the close meets input left unread.
    ASSERT_TRUE(Delivered(board));
    // Closing a TCP socket that still holds unread input makes the kernel send a reset, which can
    // destroy output the board has not read yet. The line must avoid that, and the read below
    // checks it did by finding the whole text and then the end.
    line->Close();
    // Everything sent, then the end: no reset, though the door left input unread.
    EXPECT_EQ(testing::ReadUntil(board, [](const std::string&) { return false; }),
              "Dustmarrow\r\n");
    ::close(board);
  }
}

TEST(ConnectLine, ABoardThatResetsTheConnectionIsALostCarrier) {
  const auto platform = MakeLinuxPlatform();
  Listener listener;
  ASSERT_TRUE(listener.Ok());
  const auto line = platform->OpenCallerLine(ConnectRequest("127.0.0.1", listener.Port()));
  const int board = listener.Accept();
  // Lingering switched on with a time of zero makes close drop the connection with a reset instead
  // of an orderly end.
  const struct linger reset { 1, 0 };
  ::setsockopt(board, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(board);
  // The reset must end this wait, which would otherwise last ten minutes. The read after it then
  // has to treat the connection error as a lost carrier and not throw.
  platform->Wait(600000);
  EXPECT_FALSE(line->Receive());
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_NO_THROW(line->Send("anyone?"));
}

TEST(ConnectLine, AnywhereButThisMachineIsRefusedPlainly) {
  const auto platform = MakeLinuxPlatform();
  // The first five hosts come with a usable port, so only the host can be the reason for refusal.
  // The third begins with a loopback address but is a name elsewhere, which a comparison of
  // prefixes would let through. The last two hold the ports just outside the range.
  const struct {
    const char* host;
    int port;
    const char* said;
  } kCases[] = {
      {"10.0.0.1", 4000, "only to this machine"},
      {"bbs.example.com", 23, "only to this machine"},
      {"127.0.0.1.example.com", 23, "only to this machine"},
      {"0.0.0.0", 23, "only to this machine"},
      {"", 23, "only to this machine"},
      {"127.0.0.1", 0, "from 1 to 65535"},
      {"127.0.0.1", 65536, "from 1 to 65535"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.host);
    try {
      platform->OpenCallerLine(ConnectRequest(c.host, c.port));
      ADD_FAILURE() << "connected";
    } catch (const PortError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
}

TEST(ConnectLine, NoBoardListeningIsAFileErrorWithTheReason) {
  const auto platform = MakeLinuxPlatform();
  int port = 0;
  {
    // The inner scope closes the listener at its end, which leaves a port number that was free a
    // moment ago and has nobody listening on it.
    Listener closed;
    port = closed.Port();
  }
  try {
    platform->OpenCallerLine(ConnectRequest("127.0.0.1", port));
    ADD_FAILURE() << "connected";
  } catch (const FileError& error) {
    EXPECT_EQ(error.ErrorNumber(), ECONNREFUSED);
    EXPECT_NE(std::string(error.what()).find("127.0.0.1:" + std::to_string(port)),
              std::string::npos);
  }
}

// What a local terminal writes as it gives the terminal back: scrolling whole, plain colours, the
// cursor shown.
constexpr char kLocalTerminalReset[] = "\x1b[r\x1b[0m\x1b[?25h";

// The child's checks, reported through its exit status: 0 when all held, else the number of the
// first that failed.
int Check(bool holds, int number) {
  // Gives the child an exit code for one check; used in an if that declares the result, it returns
  // from the child at the first failure, as 0 counts as false.
  return holds ? 0 : number;
}

TEST(StdioLine, ACookedPseudoTerminalIsMadeRawAndGivenBackAsItWas) {
  int master = -1;
  const pid_t child = testing::StartOnPty(master, 25, [] {
    struct termios before {};
    ::tcgetattr(STDIN_FILENO, &before);
    // Kept beside the terminal mode because the status flags are separate state: tcsetattr would
    // not bring back a changed O_NONBLOCK.
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    const auto platform = MakeLinuxPlatform(PlatformOptions{true});
    // Standard I/O is to be the caller's here, so the platform must not claim the same terminal
    // for the sysop.
    if (platform->Terminal().Present()) return 2;
    LineRequest request;
    request.kind = LineRequest::Kind::kStdio;
    auto line = platform->OpenCallerLine(request);
    line->Send("one\r\ntwo\r\n>");
    // Four bytes are a, Ctrl+C, z and CR. In cooked mode Ctrl+C would raise SIGINT and CR would
    // become LF, so the text sent back in brackets shows what the door really received.
    const std::string typed = testing::ReceiveBytes(*platform, *line, 4);
    line->Send("[" + typed + "]");
    if (!line->CarrierDetect()) return 3;
    line->Close();
    // Standard error is the caller's terminal too: a report for the sysop must not reach him.
    platform->ReportToSysop("for the sysop only");
    struct termios after {};
    ::tcgetattr(STDIN_FILENO, &after);
    if (int failed = Check(after.c_lflag == before.c_lflag && after.c_oflag == before.c_oflag &&
                               after.c_iflag == before.c_iflag,
                           4)) {
      return failed;
    }
    if (int failed = Check(::fcntl(STDIN_FILENO, F_GETFL) == flags, 5)) return failed;
    // With a local terminal the same descriptors cannot be the caller's too.
    const auto sysops = MakeLinuxPlatform();
    try {
      sysops->OpenCallerLine(StdioRequest());
      // Reached only when the open succeeds. PortError is the expected outcome, and control then
      // goes on to the return of 0.
      return 1;
    } catch (const PortError&) {
    }
    return 0;
  });
  testing::Transcript transcript(master);
  ASSERT_TRUE(transcript.WaitFor(">"));
  // With output processing on, the terminal would usually turn each LF into CR LF and the text
  // would read CR CR LF.
  EXPECT_EQ(transcript.Text(), "one\r\ntwo\r\n>") << "output processing was left on";
  // Ctrl+C and a CR arrive as bytes: no signal, no translation, no echo by the terminal.
  testing::WriteAll(master, "a\x03z\r");
  ASSERT_TRUE(transcript.WaitFor("]"));
  // Collects what comes after the transcript stops reading, so that the search for the sysop's
  // report covers the output up to the child's end.
  std::string rest;
  const int status = testing::DrainUntilExit(child, master, &rest);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ((transcript.Text() + rest).find("for the sysop only"), std::string::npos);
  // All the terminal got, read to the child's end: the caller's screen, then only what the local
  // terminal of the child's last check writes when it gives the terminal back.
  EXPECT_EQ(transcript.Text() + rest, "one\r\ntwo\r\n>[a\x03z\r]"s + kLocalTerminalReset);
  ::close(master);
}

TEST(StdioLine, ACrashGivesTheTerminalItsModeBack) {
  int master = -1;
  const pid_t child = testing::StartOnPty(master, 25, [] {
    const auto platform = MakeLinuxPlatform(PlatformOptions{true});
    // The abort below runs no destructors, so neither this line nor the platform gets to clean up
    // in the ordinary way; the mode must be restored as the signal is handled.
    auto line = platform->OpenCallerLine(StdioRequest());
    line->Send("raw");
    ::abort();
    return 0;
  });
  testing::Transcript transcript(master);
  ASSERT_TRUE(transcript.WaitFor("raw"));
  const int status = testing::DrainUntilExit(child, master);
  // The restoring must not swallow the signal: the parent still has to see a death by SIGABRT and
  // no ordinary exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  struct termios mode {};
  // On Linux the master end reports the mode of the slave, so it can be read after the child has
  // gone.
  ASSERT_EQ(::tcgetattr(master, &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_NE(mode.c_oflag & OPOST, 0u);
  ::close(master);
}

TEST(StdioLine, TheBoardClosingThePseudoTerminalIsALostCarrier) {
  int master = -1;
  const pid_t child = testing::StartOnPty(master, 25, [] {
    const auto platform = MakeLinuxPlatform(PlatformOptions{true});
    auto line = platform->OpenCallerLine(StdioRequest());
    line->Send("ready");
    const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
    bool signalled = false;
    // The flag is taken only if the carrier still holds, because && stops at the first false. When
    // the line notices first, signalled stays false and the loop below waits for the SIGHUP.
    while (line->CarrierDetect() && !(signalled = platform->TakeHangUp())) {
      if (testing::SteadyMillis() > give_up) return 1;
      line->Receive();
      platform->Wait(600000);
    }
    // The hang-up of this, the child's controlling terminal, also brings a SIGHUP, which may come
    // only after the line has seen the terminal go. Until it is taken it rightly cuts every wait
    // short, as it does in the door, so it is taken before the waits are counted.
    while (!signalled) {
      if (testing::SteadyMillis() > give_up) return 6;
      platform->Wait(100);
      signalled = platform->TakeHangUp();
    }
    // By now the signal is taken, so short waits could come only from watching the dead terminal.
    if (testing::WaitsInHalfASecond(*platform) > 12) return 2;
    line->Send("lost?");
    line->Close();
    return 0;
  });
  testing::Transcript transcript(master);
  ASSERT_TRUE(transcript.WaitFor("ready"));
  ::close(master);
  // Starts as -1, which does not read as a normal exit, so the checks below also fail if the child
  // never ends in time.
  int status = -1;
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  while (::waitpid(child, &status, WNOHANG) == 0 && testing::SteadyMillis() < give_up) {
    ::usleep(10000);
  }
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Starts `body` in a child whose standard input and output are what `arrange` makes them; its
// exit status is body's result. Forked before the test starts any thread of its own.
pid_t StartChild(const std::function<void()>& arrange, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    arrange();
    testing::EndChildWith(body);
  }
  return child;
}

// The child's wait status, or -1 when it did not end in time.
int WaitForChild(pid_t child) {
  int status = -1;
  const std::int64_t give_up = testing::SteadyMillis() + testing::kGiveUpMillis;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (testing::SteadyMillis() > give_up) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // The child has been killed and reaped by now, so nothing is left behind, and WIFEXITED is
      // false for -1.
      return -1;
    }
    ::usleep(5000);
  }
  return status;
}

TEST(StdioLine, StandardIOThatIsASocketWorksAndAWriteToTheGoneCallerIsALostCarrier) {
  Connection connection = SocketPair();
  // Copied into plain numbers so that the child's lambda holds values of its own, apart from the
  // connection object the caller's thread changes later.
  const int door = connection.door;
  const int callers = connection.caller;
  const pid_t child = StartChild(
      [door, callers] {
        ::close(callers);  // the caller's end is the caller's alone, or he could never leave
        ::dup2(door, STDIN_FILENO);
        ::dup2(door, STDOUT_FILENO);
      },
      [] {
        const auto platform = MakeLinuxPlatform(PlatformOptions{true});
        auto line = platform->OpenCallerLine(StdioRequest());
        line->Send(">");
        if (testing::ReceiveBytes(*platform, *line, 2) != "ok") return 1;
        line->Send("ok!");
        if (testing::ReceiveBytes(*platform, *line, 3) != "bye") return 2;
        line->Send("!");
        // Once the caller has gone (seen here behind the line's back), writing to his closed end
        // raises SIGPIPE, which must not end the door, and the send finds the carrier gone.
        struct pollfd caller {
          // POLLRDHUP reports that the peer has closed even while unread data remains. Polling the
          // descriptor directly leaves the line unaware, so the send that follows is the first to
          // find out.
          STDIN_FILENO, POLLRDHUP, 0
        };
        if (::poll(&caller, 1, testing::kGiveUpMillis) != 1) return 5;
        line->Send(std::string(300000, 'x'));
        if (line->CarrierDetect()) return 4;
        line->Close();
        // Standard input and output share one socket description with whoever started the door, so
        // a non-blocking flag left on it would outlive the door. The code 3 stands for that.
        return Check((::fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) == 0, 3);
      });
  ::close(door);
  // Plays the caller beside the wait for the child: each answer is held back until the door's
  // prompt has been seen, and closing the connection at the end is what the child polls for.
  std::thread caller([&] {
    testing::Transcript transcript(connection.caller);
    if (!transcript.WaitFor(">")) return;
    testing::WriteAll(connection.caller, "ok");
    transcript.WaitFor("ok!");
    testing::WriteAll(connection.caller, "bye");
    transcript.WaitFor("!");
    connection.CloseCaller();
  });
  const int status = WaitForChild(child);
  caller.join();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StdioLine, StandardIOThatIsNotOpenIsRefusedSayingWhich) {
  for (const int closed : {STDIN_FILENO, STDOUT_FILENO}) {
    // The descriptor is closed before the platform is built. New descriptors take the lowest free
    // number, so one the platform opens could land in the gap, and the line must still report the
    // standard one as not open.
    const int status =
        WaitForChild(StartChild([closed] { ::close(closed); },
                                [closed] {
                                  const auto platform = MakeLinuxPlatform(PlatformOptions{true});
                                  try {
                                    platform->OpenCallerLine(StdioRequest());
                                  } catch (const FileError& error) {
                                    const std::string what = error.what();
                                    const char* which = closed == STDIN_FILENO
                                                            ? "standard input is not open"
                                                            : "standard output is not open";
                                    // The exit code tells the failures apart: 1 for the wrong
                                    // errno, 2 for a message naming the wrong descriptor, 3 when
                                    // the open succeeded.
                                    if (error.ErrorNumber() != EBADF) return 1;
                                    return what.find(which) != std::string::npos ? 0 : 2;
                                  }
                                  return 3;
                                }));
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "descriptor " << closed;
  }
}

TEST(InheritedSerialLine, UsesTheBoardsLineAndGivesItBackAsItWas) {
  const auto platform = MakeLinuxPlatform();
  testing::PtyPair pty;
  const int boards = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(boards, 0);
  struct termios board_mode {};
  ::tcgetattr(boards, &board_mode);
  ::cfsetospeed(&board_mode, B2400);
  ::cfsetispeed(&board_mode, B2400);
  // Set explicitly so that the checks mean something: clear while the door has the line, and set
  // again after the close.
  board_mode.c_lflag |= ICANON | ECHO;
  ::tcsetattr(boards, TCSANOW, &board_mode);
  // The door gets a duplicate, as closing it then leaves the board's own descriptor open. Mode and
  // status flags are shared between the two, so all the checks can be made through the board's.
  const int handed = ::dup(boards);

  LineRequest request;
  request.kind = LineRequest::Kind::kInheritedSerial;
  request.descriptor = handed;
  auto line = platform->OpenCallerLine(request);
  struct termios mode {};
  ::tcgetattr(boards, &mode);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  // The board has already set the speed to match its caller, so an inherited line is made raw but
  // keeps the 2400 it came with.
  EXPECT_EQ(::cfgetospeed(&mode), speed_t{B2400});

  // A serial line speaks no telnet, so 0xFF must go out once and not doubled.
  line->Send("\xff\r\n");
  EXPECT_EQ(testing::ReadBytes(pty.Master(), 3), "\xff\r\n");
  testing::WriteAll(pty.Master(), "Y\r");
  EXPECT_EQ(testing::ReceiveBytes(*platform, *line, 2), "Y\r");
  line->Close();

  ::tcgetattr(boards, &mode);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_EQ(::cfgetospeed(&mode), speed_t{B2400});
  EXPECT_EQ(::fcntl(boards, F_GETFL) & O_NONBLOCK, 0);
  ::close(boards);
}

// The board shares the open line with the door: a door that dies must not leave it raw or
// non-blocking under the board.
TEST(InheritedSerialLine, ACrashGivesTheBoardItsLineBackAsItWas) {
  testing::PtyPair pty;
  const int boards = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(boards, 0);
  struct termios board_mode {};
  ::tcgetattr(boards, &board_mode);
  // Gives the child a cooked line to start from; if it were raw already, the checks after the
  // crash would prove nothing.
  board_mode.c_lflag |= ICANON | ECHO;
  ::tcsetattr(boards, TCSANOW, &board_mode);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An exception must not leave this block, or the child would run on as a second copy of the
    // test program. It ends with code 1 instead, which the parent's check for SIGABRT rejects.
    try {
      const auto platform = MakeLinuxPlatform();
      LineRequest request;
      request.kind = LineRequest::Kind::kInheritedSerial;
      request.descriptor = ::dup(boards);
      auto line = platform->OpenCallerLine(request);
      line->Send("raw");
      ::abort();
    } catch (...) {
    }
    ::_exit(1);
  }
  // Receiving these bytes proves the child had the line open before it died, so the mode checked
  // below was restored and not merely never touched.
  EXPECT_EQ(testing::ReadBytes(pty.Master(), 3), "raw");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  struct termios mode {};
  ::tcgetattr(boards, &mode);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_EQ(::fcntl(boards, F_GETFL) & O_NONBLOCK, 0);
  ::close(boards);
}

TEST(InheritedSerialLine, ADescriptorThatIsNoSerialLineIsRefusedSayingWhatWasLookedFor) {
  const auto platform = MakeLinuxPlatform();
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const struct {
    int descriptor;
    int error_number;
  } kCases[] = {{-1, EBADF}, {999, EBADF}, {pipe_ends[0], ENOTTY}};
  for (const auto& c : kCases) {
    LineRequest request;
    request.kind = LineRequest::Kind::kInheritedSerial;
    request.descriptor = c.descriptor;
    try {
      platform->OpenCallerLine(request);
      ADD_FAILURE() << "opened " << c.descriptor;
    } catch (const FileError& error) {
      EXPECT_EQ(error.ErrorNumber(), c.error_number);
      EXPECT_NE(std::string(error.what())
                    .find("serial line (descriptor " + std::to_string(c.descriptor) + ")"),
                std::string::npos)
          << error.what();
    }
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

}  // namespace
}  // namespace dustmarrow
