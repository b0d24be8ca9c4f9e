#include "filters/telnet_filter.h"

// libtelnet's header uses size_t without including what declares it.
#include <cstddef>
//
#include <libtelnet.h>

#include <new>
#include <utility>

namespace dustmarrow {
namespace {

// What the door agrees to when it negotiates: it echoes and suppresses go-ahead itself, and takes
// eight-bit data both ways (its screens are code page 437). Everything else is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr unsigned char kIac = 255;
constexpr unsigned char kSe = 240;

// Every byte of data brings an event from the library and every command ends in one within three
// bytes; only a subnegotiation runs on without one. None that a door needs is this long. The
// library's own limit is four times more, and past it (libtelnet 0.21) it reads the rest of the
// subnegotiation as data, so the filter takes over before that.
constexpr int kLongestSubnegotiation = 4096;

}  // namespace

TelnetFilter::TelnetFilter(bool negotiate) : negotiate_(negotiate) {
  Start();
  if (negotiate_) {
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  }
}

TelnetFilter::~TelnetFilter() {
  telnet_free(telnet_);
}

void TelnetFilter::Start() {
  if (telnet_ != nullptr) telnet_free(telnet_);
  // Proxy mode is the library's silent mode: negotiation is reported, never answered.
  telnet_ = telnet_init(negotiate_ ? kOptions : nullptr, &TelnetFilter::OnEvent,
                        negotiate_ ? 0 : TELNET_FLAG_PROXY, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
  restart_ = false;
  quiet_bytes_ = 0;
}

void TelnetFilter::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& filter = *static_cast<TelnetFilter*>(self);
  filter.quiet_bytes_ = 0;
  switch (event->type) {
    case TELNET_EV_DATA:
      if (!filter.skipping_) filter.TakeData({event->data.buffer, event->data.size});
      break;
    case TELNET_EV_SEND:
      (filter.encoding_ ? filter.encoded_ : filter.replies_)
          .append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_COMPRESS:
      // A client that announces compression of what it sends would have the library inflate the
      // caller's typing from then on; no client compresses towards a server, so this is garbage
      // or an attack, and the parser starts afresh in plain data.
      filter.restart_ = true;
      break;
    case TELNET_EV_ERROR:
      filter.restart_ = true;
      break;
    default:
      break;  // commands, negotiation and subnegotiation are the protocol's, not the game's
  }
}

void TelnetFilter::TakeData(std::string_view data) {
  for (const char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    // The telnet end of line: CR LF, or CR NUL for a bare CR. Either is one Enter.
    if (after_cr_ && (byte == '\n' || byte == 0)) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = byte == '\r';
    decoded_ += c;
  }
}

void TelnetFilter::Feed(unsigned char byte) {
  if (skipping_) {
    if (skipping_after_iac_) {
      skipping_after_iac_ = false;
      if (byte == kSe) skipping_ = false;
    } else if (byte == kIac) {
      skipping_after_iac_ = true;
    }
    return;
  }
  // A byte at a time, so that a restart loses nothing that followed the offending sequence.
  const char c = static_cast<char>(byte);
  ++quiet_bytes_;
  escapes_ = byte == kIac ? escapes_ + 1 : 0;
  telnet_recv(telnet_, &c, 1);
  if (restart_) Start();
  if (quiet_bytes_ > kLongestSubnegotiation) {
    // Inside a subnegotiation that is far too long: skipped here up to its IAC SE, with the
    // library started afresh for what follows. An odd run of IACs leaves one waiting for its SE.
    Start();
    skipping_ = true;
    skipping_after_iac_ = escapes_ % 2 == 1;
  }
}

std::string TelnetFilter::Decode(std::string_view bytes) {
  for (const char c : bytes) Feed(static_cast<unsigned char>(c));
  return std::exchange(decoded_, {});
}

std::string TelnetFilter::Encode(std::string_view data) {
  encoding_ = true;
  telnet_send(telnet_, data.data(), data.size());
  encoding_ = false;
  return std::exchange(encoded_, {});
}

std::string TelnetFilter::TakeReplies() {
  return std::exchange(replies_, {});
}

TelnetLine::TelnetLine(std::unique_ptr<CallerLine> line, bool negotiate)
    : FilterLine(std::move(line)), filter_(negotiate) {
  SendReplies();
}

void TelnetLine::SendReplies() {
  const std::string replies = filter_.TakeReplies();
  if (!replies.empty()) Wrapped().Send(replies);
}

void TelnetLine::Send(std::string_view bytes) {
  // Answers go first: a reply held back behind a long screen would keep the client waiting.
  std::string out = filter_.TakeReplies();
  out += filter_.Encode(bytes);
  Wrapped().Send(out);
}

std::optional<unsigned char> TelnetLine::Receive() {
  while (taken_ == received_.size()) {
    // What is waiting goes through the filter a block at a time, so that a long run of the
    // protocol's own bytes (a subnegotiation of megabytes) costs a pass over them and no more.
    std::string block;
    while (block.size() < kBlockSize) {
      const std::optional<unsigned char> byte = Wrapped().Receive();
      if (!byte) break;
      block += static_cast<char>(*byte);
    }
    if (block.empty()) return std::nullopt;
    received_ = filter_.Decode(block);
    taken_ = 0;
    SendReplies();
  }
  return static_cast<unsigned char>(received_[taken_++]);
}

}  // namespace dustmarrow
