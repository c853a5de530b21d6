#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/terminal_renderer.h"
#include "encoding/code_page.h"
#include "fakes/fake_console_device.h"
#include "platform/frame_timer.h"

namespace oqlst {
namespace {

constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ScreenColourOf(int ansi) {
  for (int colour = 0; colour < 8; ++colour) {
    if (kAnsiColour[colour] == ansi) return colour;
  }
  return -1;
}

// A small terminal that understands exactly the sequences the renderer is
// meant to send (CUP, ED 2, SGR, DECSTBM, save and restore cursor, IND,
// LF, BEL, UTF-8 text) with the usual pending-wrap rule and background-colour
// erase. Anything else is recorded as a fault. The colours it keeps are
// turned back into screen attributes.
class VtScreen {
 public:
  struct Cell {
    std::string glyph = "?";  // never drawn
    int attribute = -1;
  };

  VtScreen(int columns, int rows)
      : columns_(columns),
        rows_(rows),
        bottom_(rows),
        cells_(static_cast<size_t>(rows),
               std::vector<Cell>(static_cast<size_t>(columns))) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
  }

  const Cell& At(int column, int row) const {
    return cells_[Index(row)][Index(column)];
  }
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  bool pending_wrap() const { return pending_wrap_; }
  int margin_top() const { return top_; }
  int margin_bottom() const { return bottom_; }
  int bells() const { return bells_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  enum class State { kText, kEscape, kCsi, kUtf8 };

  // The index of a row or column counted from 1.
  static size_t Index(int counted_from_one) {
    return static_cast<size_t>(counted_from_one - 1);
  }

  void FeedByte(unsigned char byte) {
    switch (state_) {
      case State::kEscape:
        state_ = State::kText;
        if (byte == '[') {
          params_.clear();
          state_ = State::kCsi;
        } else if (byte == '7') {
          saved_ = {column_, row_, attribute_, pending_wrap_};
        } else if (byte == 'D') {  // IND: down a row, as LF
          pending_wrap_ = false;
          LineDown();
        } else if (byte == '8') {
          column_ = saved_.column;
          row_ = saved_.row;
          attribute_ = saved_.attribute;
          pending_wrap_ = saved_.pending_wrap;
        } else {
          Fault("ESC followed by " + std::to_string(byte));
        }
        return;
      case State::kCsi:
        if ((byte >= '0' && byte <= '9') || byte == ';') {
          params_ += static_cast<char>(byte);
        } else {
          state_ = State::kText;
          Control(byte);
        }
        return;
      case State::kUtf8:
        if ((byte & 0xC0) != 0x80) {
          Fault("broken UTF-8");
          state_ = State::kText;
          break;
        }
        point_ = (point_ << 6) | (byte & 0x3F);
        glyph_ += static_cast<char>(byte);
        if (--needed_ == 0) {
          state_ = State::kText;
          if (point_ >= 0x80 && point_ < 0xA0) Fault("C1 control");
          Print(glyph_);
        }
        return;
      case State::kText:
        break;
    }
    if (byte == 0x1B) {
      state_ = State::kEscape;
    } else if (byte == '\n') {
      pending_wrap_ = false;
      LineDown();
    } else if (byte == '\r') {
      pending_wrap_ = false;
      column_ = 1;
    } else if (byte == '\a') {
      ++bells_;
    } else if (byte < 0x20 || byte == 0x7F) {
      Fault("raw control " + std::to_string(byte));
    } else if (byte < 0x80) {
      Print(std::string(1, static_cast<char>(byte)));
    } else if ((byte & 0xE0) == 0xC0 || (byte & 0xF0) == 0xE0) {
      needed_ = (byte & 0xE0) == 0xC0 ? 1 : 2;
      point_ = byte & (needed_ == 1 ? 0x1F : 0x0F);
      glyph_ = std::string(1, static_cast<char>(byte));
      state_ = State::kUtf8;
    } else {
      Fault("raw byte " + std::to_string(byte));
    }
  }

  std::vector<int> Params() const {
    std::vector<int> values;
    std::string current;
    for (char c : params_ + ";") {
      if (c == ';') {
        values.push_back(current.empty() ? -1 : std::stoi(current));
        current.clear();
      } else {
        current += c;
      }
    }
    return values;
  }

  void Control(unsigned char final_byte) {
    std::vector<int> p = Params();
    auto param = [&](size_t i, int fallback) {
      return i < p.size() && p[i] > 0 ? p[i] : fallback;
    };
    pending_wrap_ = final_byte == 'm' && pending_wrap_;
    switch (final_byte) {
      case 'H':
        row_ = std::min(param(0, 1), rows_);
        column_ = std::min(param(1, 1), columns_);
        break;
      case 'J':
        if (params_ != "2") Fault("ED " + params_);
        for (auto& row : cells_) {
          for (Cell& cell : row) cell = Cell{" ", attribute_};
        }
        break;
      case 'r': {
        int top = param(0, 1);
        int bottom = param(1, rows_);
        if (top >= bottom || bottom > rows_) {
          Fault("bad margins " + params_);
          break;
        }
        top_ = top;
        bottom_ = bottom;
        column_ = 1;
        row_ = 1;
        break;
      }
      case 'm':
        Sgr(p);
        break;
      default:
        Fault(std::string("CSI ") + params_ + static_cast<char>(final_byte));
    }
  }

  void Sgr(const std::vector<int>& p) {
    int foreground = attribute_ & 0x0F;
    int background = (attribute_ >> 4) & 0x07;
    int blink = attribute_ & 0x80;
    for (int value : p) {
      if (value <= 0) {
        foreground = 7;
        background = 0;
        blink = 0;
      } else if (value == 5) {
        blink = 0x80;
      } else if (value >= 30 && value <= 37) {
        foreground = ScreenColourOf(value - 30);
      } else if (value >= 90 && value <= 97) {
        foreground = 8 + ScreenColourOf(value - 90);
      } else if (value >= 40 && value <= 47) {
        background = ScreenColourOf(value - 40);
      } else {
        Fault("SGR " + std::to_string(value));
      }
    }
    attribute_ = blink | (background << 4) | foreground;
  }

  void Print(const std::string& glyph) {
    if (pending_wrap_) {
      pending_wrap_ = false;
      column_ = 1;
      LineDown();
    }
    cells_[Index(row_)][Index(column_)] = Cell{glyph, attribute_};
    if (column_ == columns_) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
  }

  void LineDown() {
    if (row_ != bottom_) {
      if (row_ < rows_) ++row_;
      return;
    }
    for (int row = top_; row < bottom_; ++row) {
      cells_[Index(row)] = cells_[Index(row + 1)];
    }
    for (Cell& cell : cells_[Index(bottom_)]) cell = Cell{" ", attribute_};
  }

  void Fault(std::string what) {
    if (faults_.size() < 10) faults_.push_back(std::move(what));
  }

  struct Saved {
    int column = 1;
    int row = 1;
    int attribute = 0x07;
    bool pending_wrap = false;
  };

  int columns_;
  int rows_;
  int top_ = 1;
  int bottom_;
  std::vector<std::vector<Cell>> cells_;
  int column_ = 1;
  int row_ = 1;
  bool pending_wrap_ = false;
  int attribute_ = 0x07;
  Saved saved_;
  int bells_ = 0;
  State state_ = State::kText;
  std::string params_;
  std::string glyph_;
  int needed_ = 0;
  long point_ = 0;
  std::vector<std::string> faults_;
};

// Applies to `vt` what the device received since the last call and checks
// that the terminal now shows exactly the model: every cell's glyph and
// colours, nothing beyond the model's columns, the cursor at the model's.
class Replay {
 public:
  Replay(const FakeConsoleDevice& device, int columns, int rows)
      : device_(device), vt_(columns, rows) {}

  ::testing::AssertionResult Matches(const ScreenModel& screen) {
    vt_.Feed(std::string_view(device_.terminal()).substr(fed_));
    fed_ = device_.terminal().size();
    std::string differences;
    int count = 0;
    auto differ = [&](int column, int row, const std::string& what) {
      if (++count <= 5) {
        differences += " (" + std::to_string(column) + "," +
                       std::to_string(row) + "): " + what + ";";
      }
    };
    for (const std::string& fault : vt_.faults()) differences += " " + fault;
    for (int row = 1; row <= screen.rows(); ++row) {
      for (int column = 1; column <= screen.columns(); ++column) {
        const Cell& cell = screen.At(column, row);
        const VtScreen::Cell& shown = vt_.At(column, row);
        if (shown.glyph != Cp437Glyph(cell.code)) {
          differ(column, row,
                 "shows '" + shown.glyph + "' for code " +
                     std::to_string(cell.code));
        } else if (shown.attribute != cell.attribute) {
          differ(column, row,
                 "attribute " + std::to_string(shown.attribute) + " for " +
                     std::to_string(cell.attribute));
        }
      }
    }
    if (vt_.cursor_column() != screen.cursor_column() ||
        vt_.cursor_row() != screen.cursor_row() || vt_.pending_wrap()) {
      differences += " cursor at " + std::to_string(vt_.cursor_column()) + "," +
                     std::to_string(vt_.cursor_row()) + " not " +
                     std::to_string(screen.cursor_column()) + "," +
                     std::to_string(screen.cursor_row());
    }
    if (differences.empty() && count == 0) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << count << " cells differ:" << differences;
  }

  const VtScreen& vt() const { return vt_; }

 private:
  const FakeConsoleDevice& device_;
  VtScreen vt_;
  size_t fed_ = 0;
};

int Count(const std::string& text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The number of control sequences ESC [ <digits and ;> `final_byte`.
int CountCsi(const std::string& text, char final_byte) {
  int count = 0;
  for (size_t at = text.find("\033["); at != std::string::npos;
       at = text.find("\033[", at + 1)) {
    size_t end = text.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && text[end] == final_byte) ++count;
  }
  return count;
}

const std::string kBanner(80, '*');

// The run's first screen: light grey on black, cleared, the banner in
// bright white on blue.
void DrawBanner(Console& console) {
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

class TerminalTest : public ::testing::Test {
 protected:
  FakeConsoleDevice device_;
};

TEST_F(TerminalTest, BannerInBrightWhiteOnBlue) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.Flush();
  const std::string& out = device_.terminal();
  EXPECT_EQ(out.rfind("\033[0;37;40m\033[H\033[2J", 0), 0u) << out;
  EXPECT_NE(out.find("\033[0;97;44m" + kBanner), std::string::npos) << out;
  ASSERT_TRUE(replay.Matches(console.screen()));
  EXPECT_EQ(replay.vt().At(80, 1).attribute, 0x1F);
  EXPECT_EQ(replay.vt().At(1, 2).glyph, " ");
  EXPECT_EQ(replay.vt().cursor_row(), 3);
}

TEST_F(TerminalTest, DataBytesShowAsGlyphsAndNeverDriveTheTerminal) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  const uint8_t name[] = {0x1B, '[',  '2',  'J',  0x1B, '7',  0x9B, '3', '1',
                          'm',  0x84, 0xFF, 0x00, 0x7F, 0x01, 0x1A, 0x07};
  for (uint8_t byte : name) console.WriteByte(byte);
  console.Flush();
  const std::string& out = device_.terminal();
  EXPECT_NE(out.find("←[2J←7¢31mä\u00A0 ⌂☺→"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "\a"), 1);
  ASSERT_TRUE(replay.Matches(console.screen()));
  EXPECT_EQ(replay.vt().bells(), 1);
  EXPECT_EQ(console.screen().cursor_column(), 17);
}

TEST_F(TerminalTest, WindowBelowTheBannerScrollsByMargins) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.SetWindow(1, 2, 80, 25);
  for (int line = 0; line < 40; ++line) {
    console.WriteText("line " + std::to_string(line));
    console.EndLine();
  }
  console.Flush();
  EXPECT_EQ(Count(device_.terminal(), "\033[2;25r"), 1);
  ASSERT_TRUE(replay.Matches(console.screen()));
  EXPECT_EQ(replay.vt().At(1, 1).glyph, "*");
  EXPECT_EQ(replay.vt().margin_top(), 2);

  // The whole screen again: its scroll takes the banner with it.
  console.SetWindow(1, 1, 80, 25);
  for (int line = 0; line < 50; ++line) console.EndLine();
  console.Flush();
  EXPECT_EQ(Count(device_.terminal(), "\033[1;25r"), 1);
  ASSERT_TRUE(replay.Matches(console.screen()));
  EXPECT_EQ(replay.vt().At(1, 1).glyph, " ");
}

TEST_F(TerminalTest, NarrowWindowIsRedrawnWithoutMargins) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.WriteText("left of the window");
  console.SetWindow(30, 5, 50, 9);
  console.SetBackgroundColour(2);
  for (int line = 0; line < 12; ++line) {
    console.WriteText("narrow " + std::to_string(line));
    console.EndLine();
  }
  console.Flush();
  EXPECT_EQ(CountCsi(device_.terminal(), 'r'), 0);
  ASSERT_TRUE(replay.Matches(console.screen()));
}

TEST_F(TerminalTest, OutputIsHeldUntilFlush) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.WriteText("Stage 1");
  EXPECT_EQ(device_.terminal(), "");
  console.BeforeBlockingCall();
  EXPECT_NE(device_.terminal().find("Stage 1"), std::string::npos);
  ASSERT_TRUE(replay.Matches(console.screen()));

  // Rows that scroll through the window between two frames are not sent:
  // a frame is at most the screen, however much was written.
  size_t before = device_.terminal().size();
  for (int i = 0; i < 20000; ++i)
    console.WriteByte(static_cast<uint8_t>(0xB0 + i % 48));
  EXPECT_EQ(device_.terminal().size(), before);
  console.Flush();
  EXPECT_LT(device_.terminal().size() - before, 80u * 25 * 3 + 200);
  ASSERT_TRUE(replay.Matches(console.screen()));
}

// With a timer, output waits for a frame; at every point where the run
// waits on something outside it the terminal shows the model exactly.
TEST_F(TerminalTest, FramesShowTheExactScreenAtEveryWait) {
  struct Case {
    const char* what;
    // Does what the run does there; returns the screen the terminal must
    // show then.
    std::function<ScreenModel(Console&, FakeConsoleDevice&)> wait;
    bool timer_left;  // the timer still runs afterwards
  };
  const Case cases[] = {
      {"the timer fires, as during a call that has not returned",
       [](Console& console, FakeConsoleDevice& device) {
         EXPECT_TRUE(device.FireTimer());
         return console.screen();
       },
       true},
      {"before a pause",
       [](Console& console, FakeConsoleDevice&) {
         console.Pause(100);
         return console.screen();
       },
       true},
      {"before the archiver starts",
       [](Console& console, FakeConsoleDevice&) {
         console.HandOverTerminal();
         return console.screen();
       },
       false},
      {"before a clear of the window",
       [](Console& console, FakeConsoleDevice&) {
         ScreenModel before = console.screen();
         console.ClearWindow();
         return before;
       },
       true},
      {"at a break",
       [](Console& console, FakeConsoleDevice& device) {
         device.Break();
         return console.screen();
       },
       true},
      {"at the end",
       [](Console& console, FakeConsoleDevice&) {
         console.Finish();
         return console.screen();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsoleDevice device;
    device.set_has_timer(true);
    Console console(&device);
    Replay replay(device, 80, 25);
    DrawBanner(console);
    console.SetWindow(1, 2, 80, 25);
    for (int line = 0; line < 40; ++line) {
      console.WriteText("   Adding: LIST" + std::to_string(line));
      console.BeforeBlockingCall();
      console.WriteText(" done.");
      console.EndLine();
    }
    console.SetTextColour(14);
    console.WriteText("open line");
    console.BeforeBlockingCall();
    EXPECT_EQ(device.terminal(), "");
    EXPECT_TRUE(device.timer_armed());
    ScreenModel shown = c.wait(console, device);
    EXPECT_TRUE(replay.Matches(shown));
    EXPECT_EQ(device.HasTimer(), c.timer_left);
    // One frame: the rows scrolled through are not in it.
    EXPECT_EQ(Count(device.terminal(), "LIST0 "), 0);
    EXPECT_EQ(Count(device.terminal(), "LIST39 "), 1);
  }
}

TEST_F(TerminalTest, FinishResetsMarginsAndColoursAndKeepsTheCursor) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.SetWindow(1, 2, 80, 25);
  for (int line = 0; line < 30; ++line) console.EndLine();
  console.WriteText("last words");
  console.Finish();
  const std::string& out = device_.terminal();
  const std::string reset = "\0337\033[r\0338\033[0m";
  ASSERT_GE(out.size(), reset.size());
  EXPECT_EQ(out.substr(out.size() - reset.size()), reset);
  EXPECT_STREQ(kTerminalReset, reset.c_str());
  // The screen is left as it is, the cursor after the last output.
  ASSERT_TRUE(replay.Matches(console.screen()));
  EXPECT_EQ(replay.vt().cursor_column(), 11);
  EXPECT_EQ(replay.vt().cursor_row(), 25);
  EXPECT_EQ(replay.vt().margin_top(), 1);
  EXPECT_EQ(replay.vt().margin_bottom(), 25);
}

TEST_F(TerminalTest, AfterAnotherProgramOutputFollowsItsCursor) {
  Console console(&device_);
  Replay replay(device_, 80, 25);
  DrawBanner(console);
  console.SetWindow(1, 2, 80, 25);
  console.EndLine();
  console.WriteText("Stage 2 - Compres Master List");
  console.EndLine();
  console.Flush();
  ASSERT_TRUE(replay.Matches(console.screen()));
  // The archiver writes two lines from the cursor the console left.
  const std::string archiver = "\033[0madding: one\r\nadding: two\r\n";
  device_.WriteTerminal(archiver.data(), archiver.size());
  size_t archiver_end = device_.terminal().size();

  console.ResumeAfterProgram();
  console.WriteText("ERROR: Archiver failed, MASTER.LST kept");
  console.EndLine();
  console.Finish();
  std::string after = device_.terminal().substr(archiver_end);
  EXPECT_EQ(CountCsi(after, 'H'), 0) << after;
  EXPECT_NE(after.find("ERROR: Archiver failed, MASTER.LST kept\r\n"),
            std::string::npos)
      << after;

  replay.Matches(console.screen());  // feeds the rest; the model lags here
  const VtScreen& vt = replay.vt();
  EXPECT_EQ(vt.At(1, 4).glyph, "a");  // adding: one
  EXPECT_EQ(vt.At(1, 5).glyph, "a");  // adding: two
  EXPECT_EQ(vt.At(1, 6).glyph, "E");
  EXPECT_EQ(vt.At(1, 6).attribute, 0x07);
  EXPECT_EQ(vt.cursor_row(), 7);
  EXPECT_EQ(vt.cursor_column(), 1);
  EXPECT_TRUE(vt.faults().empty());
}

// Random runs of every console operation, replayed on a terminal at
// random flush points: catches cursor, colour and scroll tracking faults.
TEST_F(TerminalTest, RandomOperationsReplayToTheModel) {
  const TerminalSize sizes[] = {{80, 25}, {100, 30}, {40, 12}, {80, 4}};
  for (const TerminalSize& size : sizes) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(::testing::Message()
                   << size.columns << "x" << size.rows << " seed " << seed);
      FakeConsoleDevice device;
      device.set_size(size);
      Console console(&device);
      const ScreenModel& screen = console.screen();
      Replay replay(device, size.columns, size.rows);
      std::mt19937 random(seed);
      auto below = [&](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
      };
      console.ClearWindow();
      for (int step = 0; step < 3000; ++step) {
        int choice = below(100);
        if (choice < 40) {
          const uint8_t special[] = {7, 8, 10, 13, 27, 0, 255, 0x9B};
          console.WriteByte(below(3) == 0 ? special[below(8)]
                                          : static_cast<uint8_t>(below(256)));
        } else if (choice < 60) {
          console.WriteText(std::string(static_cast<size_t>(below(100) + 1),
                                        static_cast<char>('a' + below(26))));
        } else if (choice < 68) {
          console.EndLine();
        } else if (choice < 74) {
          int columns = screen.columns();
          int rows = screen.rows();
          switch (below(4)) {
            case 0: {  // full width, any rows
              int top = 1 + below(rows);
              console.SetWindow(1, top, columns, top + below(rows + 1 - top));
              break;
            }
            case 1:  // the whole screen
              console.SetWindow(1, 1, columns, rows);
              break;
            default: {  // any rectangle, now and then a refused one
              int x1 = below(columns + 1), y1 = below(rows + 1);
              console.SetWindow(x1, y1, x1 + below(columns + 2 - x1),
                                y1 + below(rows + 2 - y1));
            }
          }
        } else if (choice < 77) {
          console.ClearWindow();
        } else if (choice < 83) {
          console.SetTextColour(below(16) | (below(4) == 0 ? 0x80 : 0));
        } else if (choice < 88) {
          console.SetBackgroundColour(below(8));
        } else if (choice < 92) {
          console.Flush();
          ASSERT_TRUE(replay.Matches(screen)) << "at step " << step;
        }
      }
      console.Flush();
      ASSERT_TRUE(replay.Matches(screen));
      for (int row = 1; row <= size.rows; ++row) {
        for (int column = screen.columns() + 1; column <= size.columns;
             ++column) {
          ASSERT_EQ(replay.vt().At(column, row).glyph, " ")
              << "beyond the model at " << column << "," << row;
        }
      }
    }
  }
}

}  // namespace
// Ctrl-Z and fg: while the run was stopped the shell wrote on the screen
// and scrolled it, banner and all. At the run's next output, whichever it
// is, the whole screen is drawn again from the model.
TEST_F(TerminalTest, AfterAStopAndContinueTheWholeScreenIsDrawnAgain) {
  struct Case {
    const char* what;
    std::function<void(Console&, FakeConsoleDevice&)> next;
  };
  const Case cases[] = {
      {"the next blocking call",
       [](Console& console, FakeConsoleDevice&) {
         console.BeforeBlockingCall();
       }},
      {"the timer's frame",
       [](Console& console, FakeConsoleDevice& device) {
         console.WriteText(" and on");
         console.BeforeBlockingCall();
         EXPECT_TRUE(device.FireTimer());
       }},
      {"the end of the run",
       [](Console& console, FakeConsoleDevice&) { console.Finish(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsoleDevice device;
    device.set_has_timer(std::string(c.what) == "the timer's frame");
    Console console(&device);
    Replay replay(device, 80, 25);
    DrawBanner(console);
    console.SetWindow(1, 2, 80, 25);
    for (int line = 0; line < 30; ++line) {
      console.WriteText("   Adding: LIST" + std::to_string(line));
      console.EndLine();
    }
    console.WriteText("open line");
    console.Flush();
    ASSERT_TRUE(replay.Matches(console.screen()));
    // What the stop's reset and the shell leave on the terminal.
    std::string shell = kTerminalReset;
    for (int line = 0; line < 30; ++line) shell += "\r\n[1]+  Stopped";
    shell += "\r\n$ fg\r\n";
    device.WriteTerminal(shell.data(), shell.size());
    ASSERT_FALSE(replay.Matches(console.screen()));
    device.Resume();
    c.next(console, device);
    EXPECT_TRUE(replay.Matches(console.screen()));
  }
}

// Once the archiver has had the terminal, the model is no longer all the
// screen shows: a continue draws nothing again and the output goes on
// where the archiver left the cursor.
TEST_F(TerminalTest, AfterTheArchiverAContinueDrawsNothingAgain) {
  Console console(&device_);
  DrawBanner(console);
  console.WriteText("Stage 2");
  console.HandOverTerminal();
  console.ResumeAfterProgram();
  const size_t before = device_.terminal().size();
  device_.Resume();
  console.WriteText("after");
  console.Flush();
  // The colours the archiver may have changed, then the text: no clear and
  // no cursor position.
  EXPECT_EQ(device_.terminal().substr(before), "\033[0;37;40mafter");
}

// A fake device whose timer is the real one: a thread of its own calls the
// console 1 ms after an arm, whatever the run's thread is doing then.
class TimerThreadDevice : public FakeConsoleDevice {
 public:
  bool HasTimer() const override { return !stopped_; }
  void StartTimer(void (*due)(void*), void* context) override {
    timer_.Start(due, context);
  }
  void ArmTimer() override { timer_.Arm(); }
  void StopTimer() override {
    timer_.Stop();
    stopped_ = true;
  }
  void WriteTerminal(const char* data, size_t size) override {
    NoteThread();
    FakeConsoleDevice::WriteTerminal(data, size);
  }
  void WriteLog(const char* data, size_t size) override {
    NoteThread();
    FakeConsoleDevice::WriteLog(data, size);
  }
  // Writes made on the timer's thread.
  int timer_writes() const { return timer_writes_.load(); }

 private:
  void NoteThread() {
    if (std::this_thread::get_id() != owner_) ++timer_writes_;
  }

  const std::thread::id owner_ = std::this_thread::get_id();
  std::atomic<int> timer_writes_{0};
  FrameTimer timer_{std::chrono::milliseconds(1)};
  bool stopped_ = false;
};

// What a run does to the console over `rows` rows: text, messages of raw
// bytes and glyphs, colours, a clear now and then, and the log's own
// lines. Each row calls `wait` once, where the run would wait in a
// blocking call, before a different one of those calls each time.
void WriteRows(Console& console, int rows, const std::function<void()>& wait) {
  const std::function<void(int)> calls[] = {
      [&](int row) { console.SetTextColour(7 + row % 9); },
      [&](int row) {
        console.WriteText("   Adding: LIST" + std::to_string(row));
      },
      [&](int) { console.BeforeBlockingCall(); },
      [&](int) { console.WriteGlyphs("\x10\x07\x0d\x0a"); },
      [&](int row) { console.WriteByte(row % 7 == 0 ? 7 : '.'); },
      [&](int) { console.WriteText(" done."); },
      [&](int) { console.EndLine(); },
      [&](int row) {
        if (row % 97 == 96) {
          console.ClearWindow();
        } else {
          console.SetBackgroundColour(row % 2);
        }
      },
      [&](int row) { console.WriteLogNote("note " + std::to_string(row)); },
  };
  constexpr int kCalls = sizeof(calls) / sizeof(calls[0]);
  DrawBanner(console);
  console.SetWindow(1, 2, 80, 25);
  for (int row = 0; row < rows; ++row) {
    for (int call = 0; call < kCalls; ++call) {
      if (call == row % kCalls) wait();
      calls[call](row);
    }
  }
  console.WriteText("open line");
}

// The timer's own thread sends frames while the run's thread goes on
// writing, and a break comes at the end: every frame is whole (the
// terminal shows exactly the model, the log has every line once, as a run
// without a timer writes it).
TEST(TimerThreadTest, FramesOfTheTimersThreadAreWholeUpToABreak) {
  for (bool has_terminal : {true, false}) {
    SCOPED_TRACE(has_terminal ? "terminal" : "log");
    FakeConsoleDevice reference;
    reference.set_has_terminal(has_terminal);
    {
      Console console(&reference);
      console.EndRunOnBreak();
      WriteRows(console, 400, [] {});
      ASSERT_TRUE(reference.Break());
    }

    TimerThreadDevice device;
    device.set_has_terminal(has_terminal);
    Console console(&device);
    Replay replay(device, 80, 25);
    console.EndRunOnBreak();
    // Waits for the timer's next frame (at most 5 ms: nothing may be held).
    WriteRows(console, 400, [&device] {
      int writes = device.timer_writes();
      for (int tick = 0; tick < 50 && device.timer_writes() == writes; ++tick) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    EXPECT_TRUE(device.Break());
    EXPECT_GT(device.timer_writes(), 0);
    if (has_terminal) {
      EXPECT_TRUE(replay.Matches(console.screen()));
    } else {
      EXPECT_EQ(device.log(), reference.log());
    }
  }
}

// An ending while the timer's thread is held in a write (a terminal
// stopped by Ctrl-S, a pipe nobody reads) waits 100 ms for it, then writes
// nothing more, neither held output nor the reset: two writers never
// interleave. A write that ends within the wait is followed by the rest.
TEST_F(TerminalTest, AnEndingWaitsAtMost100MillisecondsForAHeldWrite) {
  struct Case {
    const char* what;
    bool write_held;  // a break; other signals write the reset alone
    bool released;    // the held write ends during the wait
  };
  for (const Case& c : {Case{"a break, held for good", true, false},
                        Case{"SIGUSR1, held for good", false, false},
                        Case{"a break, released meanwhile", true, true}}) {
    SCOPED_TRACE(c.what);
    FakeConsoleDevice device;
    device.set_has_timer(true);
    Console console(&device);
    console.EndRunOnBreak();
    DrawBanner(console);
    console.WriteText("Stage 1");
    console.BeforeBlockingCall();
    device.HoldWrites();
    std::thread timer([&device] { device.FireTimer(); });
    ASSERT_TRUE(device.WaitUntilWriteHeld());
    if (c.released) device.set_while_waiting([&] { device.ReleaseWrites(); });

    auto start = std::chrono::steady_clock::now();
    bool reset = device.Break(c.write_held);
    auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(device.waits(), std::vector<int>{100});
    EXPECT_EQ(reset, c.released);
    if (!c.released) {
      EXPECT_GE(waited, std::chrono::milliseconds(100));
      EXPECT_EQ(device.terminal(), "");
      device.ReleaseWrites();
    }
    timer.join();
    // The timer's frame, whole, and the reset only when it came after it.
    EXPECT_NE(device.terminal().find("Stage 1"), std::string::npos);
    EXPECT_EQ(device.terminal().ends_with(kTerminalReset), c.released);
  }
}

}  // namespace oqlst
