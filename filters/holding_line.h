// The caller's line while the door is not listening to him (the sysop reads the credits). The
// bytes he types meanwhile are taken off the line, so that waiting for the sysop's Enter is not
// woken by them again and again, and handed out afterwards in order, as if they had waited on the
// line. Like a serial port's receive buffer it holds so much and drops the rest.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dustmarrow {

class HoldingLine : public CallerLine {
 public:
  static constexpr std::size_t kCapacity = 4096;

  explicit HoldingLine(std::unique_ptr<CallerLine> line) : line_(std::move(line)) {}

  // Takes every byte waiting on the line into the hold.
  void Hold();

  void Send(std::string_view bytes) override { line_->Send(bytes); }
  // The held bytes first, then the line's own.
  std::optional<unsigned char> Receive() override;
  bool CarrierDetect() override { return line_->CarrierDetect(); }
  void RaiseDtr() override { line_->RaiseDtr(); }
  void Close() override { line_->Close(); }

 private:
  std::unique_ptr<CallerLine> line_;
  std::string held_;
};

// The caller's line behind a HoldingLine, put there the first time; nothing without a line.
HoldingLine* Holding(std::unique_ptr<CallerLine>& port);

}  // namespace dustmarrow
