/*
 * Runs scripts of console calls against a fake device that has no terminal and compares the text
 * log they leave with the expected string. Most tests build a Console on the device, write through
 * it, and read the log after a flush, a timer or Finish, because finished rows may be held until
 * then; one drives a ScreenModel and LogRenderer directly. Shared helpers draw the opening screen,
 * so many expected logs begin with the same three lines. The later tests cover when held rows are
 * sent, with and without a timer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/log_renderer.h"
#include "console/screen_model.h"
#include "encoding/code_page.h"
#include "fakes/fake_console_device.h"

namespace oqlst {
namespace {

// 70 stars and 10 more characters make exactly 80, a full row. The cursor therefore wraps to row
// 2, and the EndLine after the banner takes it on to row 3.
const std::string kBanner = std::string(70, '*') + "  OQLST   ";
// The banner as the log has it: its trailing blanks trimmed.
const std::string kBannerLine = std::string(70, '*') + "  OQLST";

// Clears in grey on black before switching to white on blue, so the blue covers just the banner's
// own cells. Leaves the cursor at the start of row 3.
void Banner(Console& console) {
  console.SetTextColour(7);
  console.SetBackgroundColour(0);
  console.ClearWindow();
  console.SetBackgroundColour(1);
  console.SetTextColour(15);
  console.WriteText(kBanner);
  console.EndLine();
  console.SetTextColour(7);
  console.SetBackgroundColour(0);
}

void StageOne(Console& console) {
  Banner(console);
  // Setting the window puts the cursor back on row 2, which the banner's EndLine has already
  // ended. The next EndLine passes that row a second time, yet the log must show it once.
  console.SetWindow(1, 2, 80, 25);
  console.EndLine();
  console.WriteText("Stage 1 - Reading CONF.@@@");
  console.EndLine();
}

void Line(Console& console, const std::string& text) {
  console.WriteText(text);
  console.EndLine();
}

// Both ends count: Lines(0, 29) gives 30 lines.
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

// Built from kBannerLine while the program starts, so it must stay below it in this file.
const std::string kStart = kBannerLine + "\n\nStage 1 - Reading CONF.@@@\n";

TEST(LogTest, EachLineIsOneLineAsTheScreenShowsIt) {
  struct Case {
    const char* name;
    std::function<void(Console&)> run;
    std::string log;
  } cases[] = {
      {"typical start: banner, the empty row 2 once, stage 1", StageOne,
       kStart},
      {"scrolled lines once each; a blank row from a scroll is new",
       [](Console& c) {
         StageOne(c);
         for (int i = 0; i < 30; ++i) Line(c, "line " + std::to_string(i));
         c.EndLine();
         c.EndLine();
         Line(c, "after");
       },
       kStart + Lines(0, 29) + "\n\nafter\n"},
      {"a cleared window's rows are new",
       [](Console& c) {
         StageOne(c);
         Line(c, "area done.");
         // Returns the cursor to row 2. That blank row was logged once before, but after the clear
         // it counts as new and gives a second blank line.
         c.ClearWindow();
         c.EndLine();
         Line(c, "Stage 2 - Compres Master List");
       },
       kStart + "area done.\n\nStage 2 - Compres Master List\n"},
      {"a clear of the window writes the unfinished row first",
       [](Console& c) {
         StageOne(c);
         c.WriteText("   Adding: LIST.TXT - ");
         // The clear erases the open row, so its text has to reach the log first.
         c.ClearWindow();
         c.EndLine();
         Line(c, "Stage 2 - Compres Master List");
       },
       kStart + "   Adding: LIST.TXT -\n\nStage 2 - Compres Master List\n"},
      {"Finish writes the unfinished row",
       [](Console& c) {
         StageOne(c);
         c.WriteText("ERROR: Cant");
       },
       kStart + "ERROR: Cant\n"},
      {"a row changed after it was written is written again",
       [](Console& c) {
         StageOne(c);
         // Row 2 was logged as blank; going back and writing on it makes its new text a line of
         // its own.
         c.SetWindow(1, 2, 80, 25);
         Line(c, "new row 2");
       },
       kStart + "new row 2\n"},
      {"a window set away from an unfinished row writes it",
       [](Console& c) {
         Banner(c);
         c.WriteText("row 3");
         c.SetWindow(1, 2, 80, 25);
         // Ends row 2, unchanged since it was logged, so nothing is added. "Stage 1" then
         // overwrites all five characters of "row 3".
         c.EndLine();
         Line(c, "Stage 1");
       },
       kBannerLine + "\n\nrow 3\nStage 1\n"},
      {"glyphs in UTF-8, NUL as a blank, trailing blanks trimmed",
       [](Console& c) {
         // 0xFF becomes a no-break space, which is not trimmed; the blank, NUL and blank after it
         // are.
         const uint8_t name[] = {'A', 0, 0x84, 0x1B, 0x9B, 0xFF, ' ', 0, ' '};
         for (uint8_t byte : name) c.WriteByte(byte);
         c.EndLine();
       },
       "A ä←¢\u00A0\n"},
      // A line of the program is one line of the log however long; the
      // screen wraps it.
      {"a 300-character line is written whole, its blanks kept",
       [](Console& c) {
         StageOne(c);
         // 79 + 2 + 219 is 300 characters. The two blanks fall on column 80 and on column 1 of the
         // next row, so trimming row by row would lose the first.
         Line(c, std::string(79, 'a') + "  " + std::string(219, 'b'));
         Line(c, "next");
       },
       kStart + std::string(79, 'a') + "  " + std::string(219, 'b') +
           "\nnext\n"},
      {"a wrapped line that Finish ends",
       [](Console& c) {
         StageOne(c);
         c.WriteText(std::string(81, 'y'));
       },
       kStart + std::string(81, 'y') + "\n"},
      {"every code drawn as its glyph, 64 codes a row",
       [](Console& c) {
         for (int first = 0; first < 256; first += 64) {
           std::string codes;
           for (int code = first; code < first + 64; ++code) {
             codes += static_cast<char>(code);
           }
           // WriteGlyphs draws codes such as 7, 10 and 13 instead of obeying them; 64 a row stays
           // clear of the wrap at 80.
           c.WriteGlyphs(codes);
           c.EndLine();
         }
       },
       [] {
         std::string log;
         for (int first = 0; first < 256; first += 64) {
           std::string line;
           for (int code = first; code < first + 64; ++code) {
             line += Cp437Glyph(static_cast<uint8_t>(code));
           }
           // For a line of blanks alone, find_last_not_of gives npos, and npos + 1 is 0, leaving
           // an empty line.
           log += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
         }
         return log;
       }()},
      {"a row of printable codes and NULs is its own bytes",
       [](Console& c) {
         // The explicit length 9 keeps the two NULs and two blanks; without it the view would stop
         // at the first NUL.
         c.WriteText({"   Adding: ", std::string_view("A.LST\0\0  ", 9), " - ",
                      "Area ~!"});
         c.WriteLine(" done.");
       },
       "   Adding: A.LST     - Area ~! done.\n"},
      {"a wrapped name keeps its glyphs",
       [](Console& c) {
         // The dashes leave one free column, so the first glyph lands in column 80 and the other
         // two wrap.
         c.WriteText(std::string(79, '-'));
         const uint8_t name[] = {0x84, 0x1B, 0x01};
         for (uint8_t byte : name) c.WriteByte(byte);
         c.EndLine();
       },
       std::string(79, '-') + "ä←☺\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleDevice device;
    device.set_has_terminal(false);
    Console console(&device);
    c.run(console);
    // Ends an open row and sends what is held; the log is complete only after this.
    console.Finish();
    EXPECT_EQ(device.log(), c.log);
    EXPECT_EQ(device.terminal(), "");
  }
}

// Parts written in one call, joined where they fit a row, give the screen
// and the log of one call a part.
TEST(LogTest, PartsInOneCallAreWrittenAsOneCallEach) {
  // The cases hold views into this string, so it must outlive them. Their shorter pieces are cut
  // from a string_view because std::string::substr would return a temporary.
  const std::string long_part(150, 'p');
  const std::vector<std::vector<std::string_view>> cases = {
      {"   Adding: ", "C:\\FILES\\A.LST", " - ", "Area"},
      {"", "x", ""},
      {"ab\rc", "\b\bd\n", "e\a"},
      {long_part, "q"},
      {long_part, long_part, "\r", "r"},
      {std::string_view(long_part).substr(0, 80), "\n",
       std::string_view(long_part).substr(0, 79), "s"},
  };
  for (const std::vector<std::string_view>& parts : cases) {
    SCOPED_TRACE(parts.front());
    FakeConsoleDevice joined_device;
    FakeConsoleDevice each_device;
    joined_device.set_has_terminal(false);
    each_device.set_has_terminal(false);
    Console joined(&joined_device);
    Console each(&each_device);
    StageOne(joined);
    StageOne(each);
    // The braced list needs its length at compile time, hence one call for each count. A new case
    // must have two, three or four parts.
    switch (parts.size()) {
      case 2:
        joined.WriteText({parts[0], parts[1]});
        break;
      case 3:
        joined.WriteText({parts[0], parts[1], parts[2]});
        break;
      default:
        joined.WriteText({parts[0], parts[1], parts[2], parts[3]});
    }
    for (std::string_view part : parts) each.WriteText(part);
    joined.WriteLine(" done.");
    each.WriteText(" done.");
    each.EndLine();
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(joined.screen().At(column, row).code,
                  each.screen().At(column, row).code);
      }
    }
    ASSERT_EQ(joined.screen().cursor_row(), each.screen().cursor_row());
    joined.Finish();
    each.Finish();
    EXPECT_EQ(joined_device.log(), each_device.log());
  }
}

TEST(LogTest, ModelIsEightyByTwentyFiveAndLinesWaitForFlush) {
  FakeConsoleDevice device;
  device.set_has_terminal(false);
  // Larger than 80 by 25 on purpose, to show that the log's model does not take the device's size.
  device.set_size({132, 60});
  Console console(&device);
  EXPECT_EQ(console.screen().columns(), 80);
  EXPECT_EQ(console.screen().rows(), 25);
  Line(console, "held");
  EXPECT_EQ(device.log(), "");
  // This device has no timer, so the rows go out here, before the call that may block.
  console.BeforeBlockingCall();
  EXPECT_EQ(device.log(), "held\n");
  // Finish on an empty row adds nothing.
  console.Finish();
  EXPECT_EQ(device.log(), "held\n");
}

// A row's line ends at its last code that is not blank, wherever that
// stands: blanks and NULs before it are kept as blanks, those after it
// dropped, on a screen a whole number of blocks of sixteen wide and on one
// that is not.
TEST(LogTest, LineEndsAtTheLastCodeThatIsNotBlank) {
  // 80 is five blocks of sixteen; 37 is two blocks and five columns over.
  for (int columns : {80, 37}) {
    for (int last = 0; last <= columns; ++last) {
      SCOPED_TRACE(testing::Message() << columns << " columns, last " << last);
      FakeConsoleDevice device;
      device.set_has_terminal(false);
      ScreenModel screen(columns, 3);
      LogRenderer log(&device, &screen);
      screen.SetObserver(&log);
      // Blanks and NULs in every column but the right-most one, which
      // stays code 0 as the screen starts.
      for (int column = 1; column < columns; ++column) {
        screen.PutGlyph(column % 2 == 0 ? ' ' : 0);
      }
      screen.Put('\r');
      // Then codes up to `last`, the last one not blank.
      const char codes[] = {'y', ' ', '\0'};
      std::string line;
      for (int column = 1; column <= last; ++column) {
        // With last 5 the codes are blank, NUL, 'y', blank, 'x', and the expected line is "  y x".
        // With last 0 the loop does not run and the line is empty.
        const char code = column == last ? 'x' : codes[column % 3];
        screen.Put(static_cast<uint8_t>(code));
        line += code == '\0' ? ' ' : code;
      }
      // A row filled to the right-most column wraps; Finish ends its line.
      if (last < columns) screen.Put('\n');
      log.Finish();
      EXPECT_EQ(device.log(), line + "\n");
    }
  }
}

// With a timer, rows are held across blocking calls and sent together when
// it fires, when the buffer is full, and at every point where the run waits
// on something outside it; nothing is lost or sent twice.
TEST(LogTest, RowsAreHeldUntilTheTimerTheBufferOrAWait) {
  struct Case {
    const char* what;
    std::function<void(Console&, FakeConsoleDevice&)> send;
  };
  const Case cases[] = {
      {"the timer fires",
       [](Console&, FakeConsoleDevice& device) {
         EXPECT_TRUE(device.timer_armed());
         EXPECT_TRUE(device.FireTimer());
       }},
      {"a pause",
       [](Console& console, FakeConsoleDevice&) { console.Pause(100); }},
      {"the archiver's start",
       [](Console& console, FakeConsoleDevice& device) {
         console.HandOverTerminal();
         EXPECT_FALSE(device.HasTimer());
       }},
      {"a break", [](Console&, FakeConsoleDevice& device) { device.Break(); }},
      {"the end",
       [](Console& console, FakeConsoleDevice&) { console.Finish(); }},
  };
  for (const Case& c : cases) {
    FakeConsoleDevice device;
    device.set_has_terminal(false);
    device.set_has_timer(true);
    Console console(&device);
    Line(console, "one");
    console.BeforeBlockingCall();
    Line(console, "two");
    console.BeforeBlockingCall();
    EXPECT_EQ(device.log(), "") << c.what;
    c.send(console, device);
    EXPECT_EQ(device.log(), "one\ntwo\n") << c.what;
    // Everything has been sent by now, so this must add nothing, even where the case itself
    // already called Finish.
    console.Finish();
    EXPECT_EQ(device.log(), "one\ntwo\n") << c.what;
  }

  // A full buffer goes out without waiting for the timer.
  FakeConsoleDevice device;
  device.set_has_terminal(false);
  device.set_has_timer(true);
  Console console(&device);
  const std::string row(79, 'x');
  std::string all;
  // 1000 rows of 79 characters and a newline are 80,000 bytes. The buffer must hold less than
  // that, or nothing would be sent before the timer fires.
  for (int i = 0; i < 1000; ++i) {
    Line(console, row);
    console.BeforeBlockingCall();
    all += row + "\n";
  }
  EXPECT_GT(device.log().size(), 0u);
  EXPECT_LT(device.log().size(), all.size());
  // What has gone out so far must be an unbroken beginning of the whole, with no row missing or
  // out of order.
  EXPECT_EQ(all.substr(0, device.log().size()), device.log());
  device.FireTimer();
  EXPECT_EQ(device.log(), all);
}

}  // namespace
}  // namespace oqlst
