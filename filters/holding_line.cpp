/*
 * Hold drains the wrapped line into a buffer, which Receive empties before reading the line again.
 */
#include "filters/holding_line.h"

#include <utility>

namespace dustmarrow {

void HoldingLine::Hold() {
  while (const std::optional<unsigned char> byte = line_->Receive()) {
    // At 4096 held bytes the loop still drains the line, losing the newest.
    if (held_.size() < kCapacity) held_ += static_cast<char>(*byte);
  }
}

std::optional<unsigned char> HoldingLine::Receive() {
  if (held_.empty()) return line_->Receive();
  const auto byte = static_cast<unsigned char>(held_.front());
  held_.erase(0, 1);
  return byte;
}

HoldingLine* Holding(std::unique_ptr<CallerLine>& port) {
  if (!port) return nullptr;
  if (auto* holding = dynamic_cast<HoldingLine*>(port.get())) return holding;
  auto holding = std::make_unique<HoldingLine>(std::move(port));
  // Taken before the move empties `holding`; valid only while `port` owns the wrapper.
  HoldingLine* held = holding.get();
  port = std::move(holding);
  return held;
}

}  // namespace dustmarrow
