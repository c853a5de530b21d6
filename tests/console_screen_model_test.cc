/*
 * Checks the in-memory screen: where bytes land, how the cursor moves, wraps and scrolls inside a
 * window, which attribute cells get, and which events an observer receives. Most tests build a
 * fresh ScreenModel, set a window, put bytes through Write and then read back rows, cells and the
 * cursor. FillRows and Filled share one letter pattern, so a cell changed outside the window shows
 * up as a wrong letter. The last test runs two models side by side to hold PutText equal to single
 * Put calls. Columns and rows count from 1 and are positions on the screen, not in the window.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace oqlst {
namespace {

// The text of a row, code 0 as a blank, trailing blanks trimmed.
std::string RowText(const ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns(); ++column) {
    // Code 0 and a blank look the same in the result, so a test that must tell them apart has to
    // read the cell with At.
    uint8_t code = screen.At(column, row).code;
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  // For a row of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
  // is an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Goes through Put one byte at a time, never PutText, which makes it the reference that PutText is
// compared with in the last test.
void Write(ScreenModel& screen, std::string_view bytes) {
  for (char byte : bytes) screen.Put(static_cast<uint8_t>(byte));
}

// Row r holds twelve copies of the r-th letter, the window is the whole
// screen again and the cursor at (1, 1).
void FillRows(ScreenModel& screen) {
  for (int row = 1; row <= screen.rows(); ++row) {
    // Setting a window puts the cursor at its top left, and that is how each row is reached. A
    // failed ASSERT returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE(screen.SetWindow(1, row, screen.columns(), screen.rows()));
    // Twelve letters need a screen of more than twelve columns to avoid a wrap, and rows beyond 26
    // would run past 'Z'.
    Write(screen, std::string(12, static_cast<char>('A' + row - 1)));
  }
  ASSERT_TRUE(screen.SetWindow(1, 1, screen.columns(), screen.rows()));
}

// Must build the same text as FillRows, as the tests take it for what an untouched row shows.
std::string Filled(int row) {
  return std::string(12, static_cast<char>('A' + row - 1));
}

// Rows top..bottom of the filled screen after one scroll of the full-width
// window between them.
std::map<int, std::string> ScrolledOnce(int top, int bottom) {
  std::map<int, std::string> rows;
  // Each row shows what stood below it: for ScrolledOnce(2, 25), row 2 has the C's of row 3, row
  // 24 has the Y's of row 25, and row 25 is empty.
  for (int row = top; row < bottom; ++row) rows[row] = Filled(row + 1);
  rows[bottom] = "";
  return rows;
}

// The cursor fields are screen positions: in a window that starts at column 5, two letters leave
// the cursor at column 7. Rows missing from `rows` are expected to be untouched.
struct PutCase {
  const char* name;
  Window window;
  std::string bytes;
  int cursor_column;
  int cursor_row;
  // Rows expected to differ from the filled screen.
  std::map<int, std::string> rows;
};

TEST(ScreenModelTest, WritingControlsWrapAndScroll) {
  // In the narrow window, columns 5 to 10 take "abcdef" and "gh" goes to row 4, leaving the cursor
  // at column 7. A wrap comes as soon as the right-most column is filled, not with the next byte:
  // in the last case the twentieth byte fills row 21 and scrolls, so "KL" starts a blank row. In
  // the window of 24 rows, 23 line feeds reach row 25 and the 24th makes the one scroll.
  const PutCase cases[] = {
      {.name = "wrap after the right-most column",
       .window = {1, 1, 80, 25},
       .bytes = std::string(80, 'a') + "b",
       .cursor_column = 2,
       .cursor_row = 2,
       .rows = {{1, std::string(80, 'a')}, {2, "bBBBBBBBBBBB"}}},
      {.name = "wrap inside a narrow window",
       .window = {5, 3, 10, 6},
       .bytes = "abcdefgh",
       .cursor_column = 7,
       .cursor_row = 4,
       .rows = {{3, "CCCCabcdefCC"}, {4, "DDDDghDDDDDD"}}},
      {.name = "BS stops at the window's left column",
       .window = {5, 3, 10, 6},
       .bytes = "ab\b\b\b\bX",
       .cursor_column = 6,
       .cursor_row = 3,
       .rows = {{3, "CCCCXbCCCCCC"}}},
      {.name = "BS never goes up a row and erases nothing",
       .window = {1, 1, 80, 25},
       .bytes = "abc\n\r\b\bX\b",
       .cursor_column = 1,
       .cursor_row = 2,
       .rows = {{1, "abcAAAAAAAAA"}, {2, "XBBBBBBBBBBB"}}},
      {.name = "CR goes to the window's left column",
       .window = {5, 3, 10, 6},
       .bytes = "abc\rX",
       .cursor_column = 6,
       .cursor_row = 3,
       .rows = {{3, "CCCCXbcCCCCC"}}},
      {.name = "byte 13 in a name overwrites the row from the left",
       .window = {1, 2, 80, 25},
       .bytes = "Conf: AB\rCD",
       .cursor_column = 3,
       .cursor_row = 2,
       .rows = {{2, "CDnf: ABBBBB"}}},
      {.name = "LF keeps the column",
       .window = {1, 1, 80, 25},
       .bytes = "ab\ncd",
       .cursor_column = 5,
       .cursor_row = 2,
       .rows = {{1, "abAAAAAAAAAA"}, {2, "BBcdBBBBBBBB"}}},
      {.name = "BEL neither draws nor moves",
       .window = {1, 1, 80, 25},
       .bytes = "a\ab",
       .cursor_column = 3,
       .cursor_row = 1,
       .rows = {{1, "abAAAAAAAAAA"}}},
      {.name = "NUL is placed as a blank cell",
       .window = {1, 1, 80, 25},
       .bytes = std::string("A\0C", 3),
       .cursor_column = 4,
       .cursor_row = 1,
       .rows = {{1, "A CAAAAAAAAA"}}},
      {.name = "LF in the bottom row scrolls only the window's rows",
       .window = {1, 2, 80, 25},
       .bytes = std::string(24, '\n'),
       .cursor_column = 1,
       .cursor_row = 25,
       .rows = ScrolledOnce(2, 25)},
      {.name = "a narrow window scrolls only its columns",
       .window = {3, 5, 6, 8},
       .bytes = "\n\n\n\n",
       .cursor_column = 3,
       .cursor_row = 8,
       .rows = {{5, "EEFFFFEEEEEE"},
                {6, "FFGGGGFFFFFF"},
                {7, "GGHHHHGGGGGG"},
                {8, "HH    HHHHHH"}}},
      {.name = "the wrap in the bottom row scrolls",
       .window = {1, 20, 10, 21},
       .bytes = "0123456789abcdefghijKL",
       .cursor_column = 3,
       .cursor_row = 21,
       .rows = {{20, "abcdefghijTT"}, {21, "KL        UU"}}},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen(80, 25);
    // Has to come before the case's window is set, because FillRows ends by making the window the
    // whole screen again.
    FillRows(screen);
    ASSERT_TRUE(screen.SetWindow(c.window.left, c.window.top, c.window.right,
                                 c.window.bottom));
    Write(screen, c.bytes);
    EXPECT_EQ(screen.cursor_column(), c.cursor_column);
    EXPECT_EQ(screen.cursor_row(), c.cursor_row);
    for (int row = 1; row <= 25; ++row) {
      // Every row is checked, listed or not, so a write or scroll that strays outside the window
      // fails the case.
      auto expected = c.rows.find(row);
      EXPECT_EQ(RowText(screen, row),
                expected == c.rows.end() ? Filled(row) : expected->second)
          << "row " << row;
    }
  }
}

TEST(ScreenModelTest, BannerWrapsToRowTwoAndEndOfLineGoesToRowThree) {
  ScreenModel screen(80, 25);
  Write(screen, std::string(80, '='));
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 2);
  // The wrap has already moved to row 2, so this end of line leaves that row blank. It is the same
  // step that gives the log its empty line after the banner.
  Write(screen, "\r\n");
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(RowText(screen, 1), std::string(80, '='));
  EXPECT_EQ(RowText(screen, 2), "");
}

TEST(ScreenModelTest, RefusedWindowCallsChangeNothing) {
  ScreenModel screen(80, 25);
  ASSERT_TRUE(screen.SetWindow(5, 5, 20, 20));
  Write(screen, "ab");
  // Each window breaks one rule: left or top below 1, left past right, top past bottom, right past
  // column 80, bottom past row 25.
  const int refused[][4] = {
      {0, 5, 20, 20},  {5, 0, 20, 20}, {21, 5, 20, 20},
      {5, 21, 20, 20}, {1, 1, 81, 25}, {1, 1, 80, 26},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(::testing::Message()
                 << r[0] << "," << r[1] << "," << r[2] << "," << r[3]);
    EXPECT_FALSE(screen.SetWindow(r[0], r[1], r[2], r[3]));
    EXPECT_EQ(screen.window().left, 5);
    EXPECT_EQ(screen.window().top, 5);
    EXPECT_EQ(screen.window().right, 20);
    EXPECT_EQ(screen.window().bottom, 20);
    // Column 7 is the left edge 5 plus the two letters written. A window that is accepted moves
    // the cursor to its top left, so this shows that a refused one does not.
    EXPECT_EQ(screen.cursor_column(), 7);
    EXPECT_EQ(screen.cursor_row(), 5);
  }
  // The edges themselves are accepted.
  EXPECT_TRUE(screen.SetWindow(80, 25, 80, 25));
  EXPECT_EQ(screen.cursor_column(), 80);
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(ScreenModelTest, NarrowScreenRefusesTheEightyColumnWindow) {
  ScreenModel screen(60, 25);
  EXPECT_EQ(screen.columns(), 60);
  // The window is refused as a whole, not cut down to 60 columns: the top stays 1 instead of
  // becoming 2.
  EXPECT_FALSE(screen.SetWindow(1, 2, 80, 25));
  EXPECT_EQ(screen.window().right, 60);
  EXPECT_EQ(screen.window().top, 1);
}

TEST(ScreenModelTest, ColourArithmetic) {
  struct Step {
    bool background;
    int colour;
  };
  // Bit 7 of an attribute is blink, bits 4 to 6 the background and bits 0 to 3 the text colour. In
  // the last case text 14 with blink gives 0x8E, background 2 replaces the middle bits for 0xAE,
  // and text 7 replaces blink and the low four bits for 0x27. Background 9 counts as 9 & 7 = 1.
  struct Case {
    std::vector<Step> steps;
    uint8_t attribute;
  } cases[] = {
      {{}, 0x07},
      {{{true, 1}, {false, 15}}, 0x1F},
      {{{true, 1}, {false, 4}}, 0x14},
      {{{true, 7}, {false, 0}}, 0x70},
      {{{true, 1}, {true, 9}}, 0x17},           // only the low three bits count
      {{{false, 0x80 | 14}}, 0x8E},             // blink given with the colour
      {{{false, 0x80 | 14}, {true, 2}}, 0xAE},  // background keeps blink
      {{{false, 0x80 | 14}, {true, 2}, {false, 7}}, 0x27},  // text clears it
  };
  // The model is new for each case, so the steps start from its initial attribute, 0x07, which the
  // case without steps checks.
  for (const Case& c : cases) {
    ScreenModel screen(80, 25);
    for (const Step& step : c.steps) {
      if (step.background) {
        screen.SetBackgroundColour(step.colour);
      } else {
        screen.SetTextColour(step.colour);
      }
    }
    EXPECT_EQ(screen.attribute(), c.attribute) << "case " << (&c - cases);
    Write(screen, "x");
    // The cell keeps the attribute that was current when it was written, so the colours must be
    // set before the text.
    EXPECT_EQ(screen.At(1, 1).attribute, c.attribute);
  }
}

TEST(ScreenModelTest, ClearAndScrollBlankInTheCurrentAttribute) {
  ScreenModel screen(80, 25);
  FillRows(screen);
  ASSERT_TRUE(screen.SetWindow(3, 5, 6, 8));
  // Background 1 with the initial text colour 7 makes 0x17, the attribute the cleared cells must
  // have.
  screen.SetBackgroundColour(1);
  // Puts letters in the window and moves the cursor off the corner, so that the clear has both to
  // undo.
  Write(screen, "ab");
  screen.ClearWindow();
  EXPECT_EQ(screen.cursor_column(), 3);
  EXPECT_EQ(screen.cursor_row(), 5);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inside = row >= 5 && row <= 8 && column >= 3 && column <= 6;
      const Cell& cell = screen.At(column, row);
      if (inside) {
        EXPECT_EQ(cell.code, ' ') << column << "," << row;
        EXPECT_EQ(cell.attribute, 0x17) << column << "," << row;
      } else {
        EXPECT_EQ(cell.attribute, 0x07) << column << "," << row;
      }
    }
    if (row < 5 || row > 8) {
      EXPECT_EQ(RowText(screen, row), Filled(row));
    }
  }
  EXPECT_EQ(RowText(screen, 5), "EE    EEEEEE");

  screen.SetBackgroundColour(4);
  // The clear left the cursor on row 5. Three line feeds reach row 8, the window's bottom, and the
  // fourth scrolls, bringing in a blank row with the new attribute 0x47.
  Write(screen, "\n\n\n\n");
  for (int column = 3; column <= 6; ++column) {
    EXPECT_EQ(screen.At(column, 8).attribute, 0x47);
    EXPECT_EQ(screen.At(column, 8).code, ' ');
  }
  // Column 2 is just left of the window, and its cell must keep its old attribute through the
  // scroll.
  EXPECT_EQ(screen.At(2, 8).attribute, 0x07);
}

// Records the observer's events as text.
class Recorder : public ScreenObserver {
 public:
  void CellChanged(int column, int row) override {
    Add("cell " + std::to_string(column) + "," + std::to_string(row));
  }
  void LeavingRow(int row) override { Add("leave " + std::to_string(row)); }
  void Scrolled(const Window& window, uint8_t attribute) override {
    // The attribute is written in decimal, so 0x17 appears as 23 in the expected events.
    Add("scroll " + Text(window) + " " + std::to_string(attribute));
  }
  void Cleared(const Window& window, uint8_t attribute) override {
    Add("clear " + Text(window) + " " + std::to_string(attribute));
  }
  void WindowChanged(const Window& window) override {
    Add("window " + Text(window));
  }
  void Bell() override { Add("bell"); }

  std::vector<std::string> events;

 private:
  static std::string Text(const Window& w) {
    return std::to_string(w.left) + "," + std::to_string(w.top) + "," +
           std::to_string(w.right) + "," + std::to_string(w.bottom);
  }
  void Add(std::string event) { events.push_back(std::move(event)); }
};

TEST(ScreenModelTest, ObserverHearsEveryChangeInOrder) {
  // On three columns by two rows, "abc" fills row 1 and its wrap reports that the row is left. At
  // column 1 the BS and CR have nothing to move, so just the bell is heard.
  ScreenModel screen(3, 2);
  Recorder recorder;
  screen.SetObserver(&recorder);
  Write(screen, "abc");     // wraps
  Write(screen, "\b\r\a");  // only the bell is an event
  // The row is reported as left before the scroll, while it still has its old row number. An
  // observer that saves finished rows depends on this order.
  Write(screen, "def");     // wraps in the bottom row: scroll
  Write(screen, "\n");      // scroll again
  screen.SetBackgroundColour(1);
  // Neither a clear nor a new window reports that the cursor's row is left. An observer that needs
  // an unfinished row has to deal with it in Cleared and WindowChanged.
  screen.ClearWindow();
  // A refused window must not raise an event, so nothing stands between the clear and the last
  // window event.
  EXPECT_FALSE(screen.SetWindow(1, 1, 4, 2));
  EXPECT_TRUE(screen.SetWindow(2, 2, 3, 2));
  EXPECT_EQ(
      recorder.events,
      (std::vector<std::string>{
          "cell 1,1", "cell 2,1", "cell 3,1", "leave 1", "bell", "cell 1,2",
          "cell 2,2", "cell 3,2", "leave 2", "scroll 1,1,3,2 7", "leave 2",
          "scroll 1,1,3,2 7", "clear 1,1,3,2 23", "window 2,2,3,2"}));
}

// Text put at once gives the cells, the cursor and the changes, in order,
// that putting its bytes one by one gives, in windows of every shape
// (whole rows scroll by slots, narrow windows by cells).
TEST(ScreenModelTest, PutTextIsPutByteByByte) {
  // Narrow screens with many controls, and a screen of 80 columns with
  // few, where runs are long.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Gives 0 to n - 1, and n must be above 0. The standard fixes the numbers mt19937 gives for a
    // seed, so a failing seed repeats the same run.
    auto below = [&](int n) {
      return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    // Seeds 1 to 40 use 9 columns and texts of up to 29 bytes, with about one byte in five picked
    // from the controls. Seeds 41 to 60 use 80 columns, up to 199 bytes and about one in sixty.
    const bool wide = seed > 40;
    const int columns = wide ? 80 : 9;
    const int one_in = wide ? 60 : 5;
    const int longest = wide ? 200 : 30;
    ScreenModel by_text(columns, 6);
    ScreenModel by_byte(columns, 6);
    Recorder text_events;
    Recorder byte_events;
    by_text.SetObserver(&text_events);
    by_byte.SetObserver(&byte_events);
    for (int step = 0; step < 200; ++step) {
      if (below(8) == 0) {
        int x1 = 1 + below(columns), y1 = 1 + below(6);
        // Half the windows reach the right edge. Otherwise, with 9 columns and x1 = 7, below(3)
        // gives a right edge of 7 to 9, so x2 is never left of x1.
        int x2 = below(2) == 0 ? columns : x1 + below(columns + 1 - x1);
        int y2 = y1 + below(7 - y1);
        // Done after x2 is chosen, so it can only widen the window and keeps it valid. Together
        // with a right edge at the last column it gives the full-width windows.
        if (below(2) == 0) x1 = 1;
        by_text.SetWindow(x1, y1, x2, y2);
        by_byte.SetWindow(x1, y1, x2, y2);
      }
      // The colour changes with each step, so the attributes show a run or a scrolled row that was
      // stored in the wrong place even where the codes agree.
      by_text.SetTextColour(step % 16);
      by_byte.SetTextColour(step % 16);
      // The length runs from 0 to longest - 1, so empty texts are put as well.
      std::string text(static_cast<size_t>(below(longest)), '\0');
      const char controls[] = {7, 8, 10, 13};
      for (char& byte : text) {
        byte = below(one_in) == 0 ? controls[below(4)]
                                  : static_cast<char>(below(256));
      }
      by_text.PutText(text);
      Write(by_byte, text);
      // Both models are compared after each step, so a failure stops the test at the first text
      // that differs, before later output hides it.
      ASSERT_EQ(by_text.cursor_column(), by_byte.cursor_column());
      ASSERT_EQ(by_text.cursor_row(), by_byte.cursor_row());
      for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= columns; ++column) {
          ASSERT_EQ(by_text.At(column, row).code, by_byte.At(column, row).code);
          ASSERT_EQ(by_text.At(column, row).attribute,
                    by_byte.At(column, row).attribute);
        }
      }
    }
    // The full event lists must match, so PutText has to report each changed cell separately and
    // in order, with row ends, scrolls and bells in their places among them.
    EXPECT_EQ(text_events.events, byte_events.events);
  }
}

}  // namespace
}  // namespace oqlst
