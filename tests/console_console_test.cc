#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_console_device.h"
#include "fileio/pending_error.h"

namespace oqlst {
namespace {

TEST(ConsoleTest, ModelSizeFollowsTheTerminal) {
  struct Case {
    bool has_terminal;
    TerminalSize terminal;
    int columns;
    int rows;
  } cases[] = {
      {.has_terminal = true, .terminal = {80, 25}, .columns = 80, .rows = 25},
      {.has_terminal = true, .terminal = {132, 50}, .columns = 80, .rows = 50},
      {.has_terminal = true, .terminal = {60, 20}, .columns = 60, .rows = 20},
      {.has_terminal = true, .terminal = {80, 400}, .columns = 80, .rows = 255},
      {.has_terminal = false, .terminal = {132, 50}, .columns = 80, .rows = 25},
  };
  for (const Case& c : cases) {
    FakeConsoleDevice device;
    device.set_has_terminal(c.has_terminal);
    device.set_size(c.terminal);
    PendingError error;
    Console console(&device, &error);
    EXPECT_EQ(console.screen().columns(), c.columns) << "case " << (&c - cases);
    EXPECT_EQ(console.screen().rows(), c.rows) << "case " << (&c - cases);
  }
}

TEST(ConsoleTest, WritesAreDroppedWhileAnErrorIsPending) {
  for (bool has_terminal : {true, false}) {
    SCOPED_TRACE(has_terminal ? "terminal" : "log");
    FakeConsoleDevice device;
    device.set_has_terminal(has_terminal);
    PendingError error;
    Console console(&device, &error);
    console.WriteText("AB");
    console.Flush();
    std::string terminal = device.terminal();

    error.Set(2);
    console.WriteText("lost");
    console.WriteByte('x');
    console.WriteByte(13);
    console.EndLine();
    console.Flush();
    EXPECT_EQ(console.screen().cursor_column(), 3);
    EXPECT_EQ(console.screen().cursor_row(), 1);
    EXPECT_EQ(console.screen().At(3, 1).code, 0);
    EXPECT_EQ(device.terminal(), terminal);
    EXPECT_EQ(device.log(), "");

    // Once the error is examined the writes work again; nothing held back
    // from before appears.
    EXPECT_EQ(error.Examine(), 2);
    console.WriteText("C");
    console.EndLine();
    console.Finish();
    EXPECT_EQ(console.screen().At(3, 1).code, 'C');
    EXPECT_EQ(console.screen().cursor_row(), 2);
    if (has_terminal) {
      EXPECT_EQ(device.terminal().find("lost"), std::string::npos);
      EXPECT_EQ(device.terminal().find('x'), std::string::npos);
    } else {
      EXPECT_EQ(device.log(), "ABC\n");
    }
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
  PendingError error;
  Console console(&device, &error);
  console.WriteText("ERROR: Cant find MASTER.CFG");
  console.EndLine();
  console.Pause(100);
  EXPECT_NE(device.shown_before_sleep.find("ERROR: Cant find MASTER.CFG"),
            std::string::npos);
  console.Pause(0);
  EXPECT_EQ(device.sleeps(), (std::vector<int>{100, 0}));
}

TEST(ConsoleTest, BreakOffHandsTheTerminalResetToTheDevice) {
  FakeConsoleDevice device;
  PendingError error;
  Console console(&device, &error);
  console.BreakOff();
  ASSERT_EQ(device.end_run_on_break_calls(), 1);
  EXPECT_STREQ(device.break_reset(), "\0337\033[r\0338\033[0m");
}

}  // namespace
}  // namespace oqlst
