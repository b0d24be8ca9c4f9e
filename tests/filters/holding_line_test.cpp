/*
 * Types bytes at a fake platform's line, moves them into a HoldingLine with Hold, and expects
 * Receive to give them back ahead of newer ones. Holding replaces the line in the owning pointer
 * by its wrapper, so the tests read through that pointer and use the returned one for Hold.
 */
#include "filters/holding_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/fake_platform.h"

namespace dustmarrow {
namespace {

std::string ReceiveAll(CallerLine& line) {
  std::string received;
  while (const std::optional<unsigned char> byte = line.Receive()) {
    received += static_cast<char>(*byte);
  }
  return received;
}

TEST(HoldingLine, HeldBytesComeOutFirstAndInOrder) {
  FakePlatform platform;
  std::unique_ptr<CallerLine> port = platform.OpenLine({});
  HoldingLine* holding = Holding(port);
  ASSERT_NE(holding, nullptr);
  platform.CallerTypes("ab");
  holding->Hold();
  platform.CallerTypes("c");
  // A second Hold adds behind the bytes already held instead of replacing them.
  holding->Hold();
  EXPECT_TRUE(platform.line.incoming.empty()) << "held bytes stay on the line";
  platform.CallerTypes("d");
  EXPECT_EQ(ReceiveAll(*port), "abcd");
}

TEST(HoldingLine, KeepsAsMuchAsAReceiveBufferAndDropsTheRest) {
  FakePlatform platform;
  std::unique_ptr<CallerLine> port = platform.OpenLine({});
  HoldingLine* holding = Holding(port);
  // What exceeds the capacity is taken off the line and dropped, so "lost" does not turn up later
  // in front of "kept".
  platform.CallerTypes(std::string(HoldingLine::kCapacity, 'x') + "lost");
  holding->Hold();
  platform.CallerTypes("kept");
  EXPECT_EQ(ReceiveAll(*port), std::string(HoldingLine::kCapacity, 'x') + "kept");
}

TEST(HoldingLine, IsPutInFrontOfTheLineOnceAndPassesTheRestThrough) {
  FakePlatform platform;
  std::unique_ptr<CallerLine> none;
  EXPECT_EQ(Holding(none), nullptr);

  std::unique_ptr<CallerLine> port = platform.OpenLine({});
  HoldingLine* first = Holding(port);
  // A second call finds the wrapper in place and returns it, without wrapping twice.
  EXPECT_EQ(Holding(port), first);
  EXPECT_EQ(port.get(), first);
  port->Send("hello");
  EXPECT_EQ(platform.line.sent, "hello");
  platform.line.carrier = false;
  EXPECT_FALSE(port->CarrierDetect());
  port->RaiseDtr();
  port->Close();
  EXPECT_TRUE(platform.line.dtr_raised);
  EXPECT_TRUE(platform.line.closed);
}

}  // namespace
}  // namespace dustmarrow
