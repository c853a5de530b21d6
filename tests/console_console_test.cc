/*
 * Checks the size of the console's screen model, that a pause sends held text first, and the reset
 * string for a break.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_console_device.h"

namespace oqlst {
namespace {

TEST(ConsoleTest, ModelSizeFollowsTheTerminal) {
  struct Case {
    bool has_terminal;
    TerminalSize terminal;
    int columns;
    int rows;
  } cases[] = {
      {true, {80, 25}, 80, 25},   {true, {132, 50}, 80, 50},
      {true, {60, 20}, 60, 20},   {true, {80, 400}, 80, 255},
      {false, {132, 50}, 80, 25},
  };
  for (const Case& c : cases) {
    FakeConsoleDevice device;
    device.set_has_terminal(c.has_terminal);
    device.set_size(c.terminal);
    Console console(&device);
    EXPECT_EQ(console.screen().columns(), c.columns) << "case " << (&c - cases);
    EXPECT_EQ(console.screen().rows(), c.rows) << "case " << (&c - cases);
  }
}

// Notes what the terminal had been sent when the pause began.
class PauseWatcher : public FakeConsoleDevice {
 public:
  void Sleep(int milliseconds) override {
    shown_before_sleep = terminal();
    FakeConsoleDevice::Sleep(milliseconds);
  }
  std::string shown_before_sleep;
};

TEST(ConsoleTest, PauseShowsWhatIsHeldThenSleeps) {
  PauseWatcher device;
  Console console(&device);
  console.WriteText("ERROR: Cant find MASTER.CFG");
  console.EndLine();
  console.Pause(100);
  EXPECT_NE(device.shown_before_sleep.find("ERROR: Cant find MASTER.CFG"),
            std::string::npos);
  // A pause of zero must reach the device too.
  console.Pause(0);
  EXPECT_EQ(device.sleeps(), (std::vector<int>{100, 0}));
}

TEST(ConsoleTest, EndRunOnBreakHandsTheTerminalResetToTheDevice) {
  FakeConsoleDevice device;
  Console console(&device);
  console.EndRunOnBreak();
  ASSERT_EQ(device.end_run_on_break_calls(), 1);
  // Octal escapes take at most three digits, so \0337 is ESC and 7. The cursor is saved around the
  // margin reset, which would move it.
  EXPECT_STREQ(device.break_reset(), "\0337\033[r\0338\033[0m");
}

}  // namespace
}  // namespace oqlst
