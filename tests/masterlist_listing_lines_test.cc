/*
 * Feeds listing text to ListingLineParser and compares the result as plain strings. The sink joins
 * the pieces of a line and stores it once a piece marks the end, so the tests need not care where
 * the parser cut it. Parse builds on that: it reads a listing whole, then again in small chunks
 * with a new parser and sink for each chunk size, and expects the same lines. A parser carries
 * state from one Feed to the next, so Finish must follow the last Feed. DayNumber is checked
 * separately, at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "masterlist/listing_lines.h"

namespace oqlst {
namespace {

// Each line the parser hands on, pieces joined, as "F NAME SIZE
// YYYY-MM-DD|text|end", "C|text|end" or "T|text|end", the end written
// as r and n.
class Lines : public ListingLineSink {
 public:
  // Kind, name, size and date are read from the piece that starts a line; later pieces add nothing
  // but text and, with the last, the end.
  void Line(const ListingLine& line) override {
    if (line.starts) {
      current_.clear();
      switch (line.kind) {
        case ListingLineKind::kFile: {
          char date[16];
          std::snprintf(date, sizeof(date), "%04d-%02d-%02d", line.date.year,
                        line.date.month, line.date.day);
          current_ = "F " + std::string(line.name) + " " +
                     std::to_string(line.size) + " " + date + "|";
          break;
        }
        case ListingLineKind::kContinuation:
          current_ = "C|";
          break;
        case ListingLineKind::kText:
          current_ = "T|";
          break;
      }
    }
    current_ += line.text;
    // An unfinished piece must carry no line end. It alone is counted, so a line that comes in
    // three pieces adds 2 to the count.
    if (!line.ends) {
      EXPECT_TRUE(line.end.empty());
      ++pieces;
      return;
    }
    current_ += "|";
    // An empty end leaves the string closing with a bare bar, as for "C.ZIP 3 01-03-94" at the end
    // of a listing.
    for (char c : line.end) current_ += c == '\r' ? 'r' : 'n';
    lines.push_back(current_);
  }
  std::vector<std::string> lines;
  int pieces = 0;

 private:
  std::string current_;
};

// The lines of `listing` fed whole, and fed in chunks of every size from
// 1 to 7: the same lines each way.
std::vector<std::string> Parse(std::string_view listing) {
  Lines whole;
  ListingLineParser parser;
  parser.Feed(listing, whole);
  parser.Finish(whole);
  // Size 1 puts the CR and the LF of a pair into separate Feed calls; the other sizes split names,
  // sizes and dates at shifting places.
  for (size_t chunk = 1; chunk <= 7; ++chunk) {
    Lines pieces;
    ListingLineParser chunked;
    // substr shortens the last chunk to what is left. An empty listing makes no Feed call at all
    // here, just Finish.
    for (size_t at = 0; at < listing.size(); at += chunk) {
      chunked.Feed(listing.substr(at, chunk), pieces);
    }
    // Until Finish the parser cannot know that a last line without CR or LF is complete.
    chunked.Finish(pieces);
    EXPECT_EQ(pieces.lines, whole.lines) << "in chunks of " << chunk;
    EXPECT_EQ(chunked.file_lines(), parser.file_lines());
  }
  return whole.lines;
}

struct Case {
  const char* what;
  std::string listing;
  std::vector<std::string> lines;
};

TEST(ListingLinesTest, ShapesBoardsWrite) {
  // Two-digit years take their century by value: 93 gives 1993, 00 gives 2000 and 79 gives 2079. A
  // size may be grouped in threes by commas or dots, so 1.048.576 is 1048576, while 1,23 makes the
  // line text. An indented line is a continuation just after a file line or another continuation;
  // after a blank line or a banner it is text. The Ctrl-Z literal is split before "02" because a
  // hex escape would take in those digits too.
  const std::vector<Case> cases = {
      {"the demo's host: fixed columns, CR LF, a continuation line",
       "DOORKIT2.ZIP  88320 10-28-94  Door kit 2.0: write your own online\r\n"
       "                              games in C, with sample doors\r\n"
       "NODELIST.Z44 201533 10-31-94  Net nodelist for day 304\r\n",
       {"F DOORKIT2.ZIP 88320 1994-10-28|DOORKIT2.ZIP  88320 10-28-94  Door "
        "kit 2.0: write your own online|rn",
        "C|                              games in C, with sample doors|rn",
        "F NODELIST.Z44 201533 1994-10-31|NODELIST.Z44 201533 10-31-94  Net "
        "nodelist for day 304|rn"}},
      {"other widths, a name without extension, tabs, grouped sizes, four-"
       "digit years",
       "README 12 01-02-2003 Short\n"
       "BIGFILE.ARJ\t1,234,567\t12-31-1999\tGrouped by commas\n"
       "EURO.ZIP        1.048.576  02-29-2024\n"
       "Y2K.ZIP 5 01-01-00\n"
       "LATE.ZIP 5 01-01-79\n",
       {"F README 12 2003-01-02|README 12 01-02-2003 Short|n",
        "F BIGFILE.ARJ 1234567 1999-12-31|BIGFILE.ARJ\t1,234,567\t12-31-1999"
        "\tGrouped by commas|n",
        "F EURO.ZIP 1048576 2024-02-29|EURO.ZIP        1.048.576  "
        "02-29-2024|n",
        "F Y2K.ZIP 5 2000-01-01|Y2K.ZIP 5 01-01-00|n",
        "F LATE.ZIP 5 2079-01-01|LATE.ZIP 5 01-01-79|n"}},
      {"continuation lines with and without a bar; blank lines end a file's "
       "lines",
       "PKZ204G.EXE 202574 02-01-93 PKZip 2.04g\n"
       "                            | the archiver itself\n"
       "   |and more\n"
       "\tafter a tab\n"
       "\n"
       "   an indented text line\n",
       {"F PKZ204G.EXE 202574 1993-02-01|PKZ204G.EXE 202574 02-01-93 PKZip "
        "2.04g|n",
        "C|                            | the archiver itself|n",
        "C|   |and more|n", "C|\tafter a tab|n", "T||n",
        "T|   an indented text line|n"}},
      {"code page 437 banners and rules stay text, and so does the line "
       "after them",
       "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
       "\xBA FILES \xBA\r\n"
       "\xDB\xDB\xDB  2 new files since 01-01-94\r\n"
       "  not a continuation\r\n"
       "\x8E\x99.\x9A 77 03-04-95 a name in code page 437\r\n",
       {"T|\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB|rn",
        "T|\xBA FILES \xBA|rn", "T|\xDB\xDB\xDB  2 new files since 01-01-94|rn",
        "T|  not a continuation|rn",
        "F \x8E\x99.\x9A 77 1995-03-04|\x8E\x99.\x9A 77 03-04-95 a name in "
        "code page 437|rn"}},
      {"CR-only and LF-only lines, mixed, and a last line without an end",
       "A.ZIP 1 01-01-94 one\rB.ZIP 2 01-02-94 two\n\r\nC.ZIP 3 01-03-94",
       {"F A.ZIP 1 1994-01-01|A.ZIP 1 01-01-94 one|r",
        "F B.ZIP 2 1994-01-02|B.ZIP 2 01-02-94 two|n", "T||rn",
        "F C.ZIP 3 1994-01-03|C.ZIP 3 01-03-94|"}},
      {"dates and sizes that are none",
       "BADMONTH.ZIP 10 13-01-94 month 13\n"
       "BADDAY.ZIP 10 02-30-94 no such day\n"
       "NOLEAP.ZIP 10 02-29-1900 1900 had none\n"
       "SLASHES.ZIP 10 01/02/94\n"
       "SHORTYR.ZIP 10 01-02-9\n"
       "GLUED.ZIP 10 01-02-94x\n"
       "ODDGROUP.ZIP 1,23 01-02-94\n"
       "NOSIZE.ZIP 01-02-94\n"
       "TOOLONGNAME.ZIP 10 01-02-94\n"
       "EXT.LONG 10 01-02-94\n"
       "HUGE.ZIP 99999999999999999999 01-02-94\n"
       "X.ZIP 10 01-02-94\n",
       {"T|BADMONTH.ZIP 10 13-01-94 month 13|n",
        "T|BADDAY.ZIP 10 02-30-94 no such day|n",
        "T|NOLEAP.ZIP 10 02-29-1900 1900 had none|n",
        "T|SLASHES.ZIP 10 01/02/94|n", "T|SHORTYR.ZIP 10 01-02-9|n",
        "T|GLUED.ZIP 10 01-02-94x|n", "T|ODDGROUP.ZIP 1,23 01-02-94|n",
        "T|NOSIZE.ZIP 01-02-94|n", "T|TOOLONGNAME.ZIP 10 01-02-94|n",
        "T|EXT.LONG 10 01-02-94|n",
        "T|HUGE.ZIP 99999999999999999999 01-02-94|n",
        "F X.ZIP 10 1994-01-02|X.ZIP 10 01-02-94|n"}},
      {"a Ctrl-Z ends the text, also inside a line and before a CR LF",
       "A.ZIP 1 01-01-94\r\nB.ZIP 2 01-\x1A"
       "02-94\r\nC.ZIP 3 01-03-94\r\n",
       {"F A.ZIP 1 1994-01-01|A.ZIP 1 01-01-94|rn", "T|B.ZIP 2 01-|"}},
      {"a Ctrl-Z after a CR",
       "A.ZIP 1 01-01-94\r\x1A\n",
       {"F A.ZIP 1 1994-01-01|A.ZIP 1 01-01-94|r"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    // This message names the case; a mismatch inside Parse names the chunk size.
    EXPECT_EQ(Parse(c.listing), c.lines) << c.what;
  }
}

TEST(ListingLinesTest, CountsFileLinesAndTellsACut) {
  ListingLineParser parser;
  Lines lines;
  parser.Feed("A.ZIP 1 01-01-94\r\n  more\r\nB.ZIP 2 01-02-94\r\n", lines);
  EXPECT_EQ(parser.file_lines(), 2u);
  EXPECT_FALSE(parser.cut());
  // Written as two literals, since the C of "C.ZIP" is a hex digit and would join the escape. The
  // Ctrl-Z opens a line here, and the file line after it must not be counted.
  parser.Feed(
      "\x1A"
      "C.ZIP 3 01-03-94\r\n",
      lines);
  parser.Finish(lines);
  EXPECT_TRUE(parser.cut());
  EXPECT_EQ(parser.file_lines(), 2u);
  // The two file lines and the continuation; the Ctrl-Z at the start of a line adds no empty line.
  EXPECT_EQ(lines.lines.size(), 3u);
}

// A line longer than the parser holds comes in pieces when it spans
// chunks: all of the file line's kind, joined to the line as written.
TEST(ListingLinesTest, LongLineSpanningChunksComesInPieces) {
  // Three times the held size, fed 1000 bytes at a time, so the line cannot be held back until its
  // end is seen.
  const std::string description(3 * kHeldLineSize, 'x');
  const std::string listing =
      "LONG.ZIP 1 01-01-94 " + description + "\r\nNEXT.ZIP 2 01-02-94\r\n";
  Lines lines;
  ListingLineParser parser;
  for (size_t at = 0; at < listing.size(); at += 1000) {
    parser.Feed(std::string_view(listing).substr(at, 1000), lines);
  }
  parser.Finish(lines);
  ASSERT_EQ(lines.lines.size(), 2u);
  EXPECT_GE(lines.pieces, 2);
  // The "F ..." prefix stands once at the front, so no later piece may be marked as a start: that
  // would drop the text gathered so far.
  EXPECT_EQ(lines.lines[0], "F LONG.ZIP 1 1994-01-01|LONG.ZIP 1 01-01-94 " +
                                description + "|rn");
  EXPECT_EQ(lines.lines[1], "F NEXT.ZIP 2 1994-01-02|NEXT.ZIP 2 01-02-94|rn");
}

// Leap years follow the Gregorian rule: 2000 has a February 29, 1900 has none. For 1994-10-28, 24
// years of 365 days make 8760, the leap days of 1972 to 1992 add 6, and 300 days of 1994 have
// passed: 9066.
TEST(ListingLinesTest, DayNumbers) {
  EXPECT_EQ(DayNumber(1970, 1, 1), 0);
  EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);
  EXPECT_EQ(DayNumber(1900, 3, 1) - DayNumber(1900, 2, 28), 1);
  EXPECT_EQ(DayNumber(2027, 1, 1) - DayNumber(2026, 12, 31), 1);
  EXPECT_EQ(DayNumber(1994, 10, 28), 9066);
}

}  // namespace
}  // namespace oqlst
