#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_console.h"

namespace {

/// Counts how often the screen is brought fully up to date.
class CountingDisplay final : public Display {
 public:
  void refresh() override {}
  void present() override { ++presents; }
  void bell() override {}
  int presents = 0;
};

// A printer that holds the run up must not hide what was written before it: on the terminal
// the frame limit would hold the last frame back, and a redirected standard output its buffer.
TEST(Console, APrinterWaitFirstShowsAllThatWasWritten) {
  for (bool stdout_is_console : {true, false}) {
    SCOPED_TRACE(stdout_is_console ? "terminal" : "redirected");
    FakeConsole fake(ScriptedKeys(), {.stdin_is_console = false, .stdout_is_console = stdout_is_console});
    fake.printer.waits_on_send = true;
    CountingDisplay display;
    fake.screen().attach(&display);
    fake.print().print_item("A000:0", Separator::line_end);
    EXPECT_EQ(0, display.presents);
    EXPECT_EQ("", fake.stream.sent());

    fake.print().statement(Destination::printer).print_item("A000:0", Separator::line_end);
    EXPECT_EQ("A000:0\r\n", fake.printer.paper);
    if (stdout_is_console)
      EXPECT_LT(0, display.presents);
    else
      EXPECT_EQ("A000:0\r\n", fake.stream.sent());
  }
}

}  // namespace
