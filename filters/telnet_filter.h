// Telnet on the caller's line. TelnetFilter is the protocol alone, bytes in and bytes out, owning
// no descriptor; TelnetLine puts it on any CallerLine and is itself one, so that another filter
// (a character set, say) can be stacked above or below it.
//
// From the line: commands, option negotiation and subnegotiation (up to IAC SE) never reach the
// game; IAC IAC is the data byte 255; CR NUL and CR LF are one Enter (CR). To the line: a data byte
// 255 is doubled. Unless asked to negotiate, the filter sends nothing of its own: on a socket the
// board handed down, the board owns the session's options, and an answer from the door could
// undo what the board agreed with the caller's client.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct telnet_t;
union telnet_event_t;

namespace dustmarrow {

class TelnetFilter {
 public:
  // With `negotiate` the filter offers to echo and to suppress go-ahead (the door echoes the
  // caller's typing itself and reads it a key at a time) and answers the client's requests;
  // without, it stays silent.
  explicit TelnetFilter(bool negotiate);
  ~TelnetFilter();
  TelnetFilter(const TelnetFilter&) = delete;
  TelnetFilter& operator=(const TelnetFilter&) = delete;

  // The caller's data among `bytes` received from the line; a sequence split between two calls
  // is carried over.
  std::string Decode(std::string_view bytes);
  // `data` as it goes on the line.
  std::string Encode(std::string_view data);
  // Bytes the filter must send of its own (its offers, its answers), taken once.
  std::string TakeReplies();

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Start();
  void Feed(unsigned char byte);
  void TakeData(std::string_view data);

  bool negotiate_;
  telnet_t* telnet_ = nullptr;
  std::string decoded_;
  std::string encoded_;
  std::string replies_;
  bool encoding_ = false;
  bool after_cr_ = false;
  bool restart_ = false;   // the library's state is past use: start it afresh
  int quiet_bytes_ = 0;    // bytes fed since the library last reported anything
  int escapes_ = 0;        // IACs in a row at the end of them
  bool skipping_ = false;  // inside a subnegotiation too long for the library
  bool skipping_after_iac_ = false;
};

class TelnetLine : public FilterLine {
 public:
  TelnetLine(std::unique_ptr<CallerLine> line, bool negotiate);

  void Send(std::string_view bytes) override;
  // Takes bytes off the line until one is the caller's data or none is waiting.
  std::optional<unsigned char> Receive() override;

 private:
  void SendReplies();

  static constexpr std::size_t kBlockSize = 4096;

  TelnetFilter filter_;
  std::string received_;   // the caller's data decoded from the last block
  std::size_t taken_ = 0;  // how much of it has been handed out
};

}  // namespace dustmarrow
