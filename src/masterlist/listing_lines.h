#ifndef OQLST_MASTERLIST_LISTING_LINES_H_
#define OQLST_MASTERLIST_LISTING_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace oqlst {

// What a line of a host's listing is.
//
// A file line starts in column 1 with a DOS file name (1 to 8 characters,
// optionally "." and 1 to 3 more), then blanks, a size (digits, optionally
// grouped in threes by "," or "."), blanks, a date MM-DD-YY or MM-DD-YYYY
// (years 80-99 are 19xx, 00-79 20xx) that is a day of the calendar, and
// then a blank or the line's end; the description follows. The lines right
// after a file line, or after its continuation lines, that start with a
// blank (a tab too; "    | more words" is one) are its continuation lines.
// Every other line is text.
enum class ListingLineKind { kText, kFile, kContinuation };

// A calendar day, and its number counted from 1970-01-01 (day 0) for
// comparing dates.
struct ListingDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int64_t number = 0;
};

// The day number of a calendar day (1970-01-01 is 0); the date need not be
// checked.
int64_t DayNumber(int year, int month, int day);

// A line, or a piece of one, as the parser hands it on. A line longer than
// kHeldLineSize comes in pieces of that size or less, all of its kind: the
// first has `starts`, the last `ends`; a line that fits is one piece with
// both.
struct ListingLine {
  ListingLineKind kind = ListingLineKind::kText;
  // The bytes of the piece without the line's end.
  std::string_view text;
  // The line's end as written: "\r\n", "\n", "\r", or empty for the last
  // line of a listing that has none (or one a Ctrl-Z cut). Only in the
  // piece that ends the line.
  std::string_view end;
  bool starts = true;
  bool ends = true;
  // A file line's fields (in the piece that starts it): the name as
  // written, its size and date.
  std::string_view name;
  uint64_t size = 0;
  ListingDate date;
};

// What the parser hands each line to.
class ListingLineSink {
 public:
  virtual ~ListingLineSink() = default;
  // A line, or a piece of one (see ListingLine). The views stay valid until
  // the call returns.
  virtual void Line(const ListingLine& line) = 0;
};

// The longest line the parser holds whole; a longer one is handed on in
// pieces, its kind taken from the first.
inline constexpr size_t kHeldLineSize = 4096;

// The one parser of a host's listing, fed the listing's bytes in chunks as
// they are read: a line may span chunks. Lines end at CR LF, LF or CR; a
// Ctrl-Z ends the listing's text (the bytes after it are no line; the
// caller may still copy them). One parser reads one listing, from its
// first byte: Feed each chunk in order, then Finish.
class ListingLineParser {
 public:
  // Hands every line that the bytes so far complete to `sink`.
  void Feed(std::string_view bytes, ListingLineSink& sink);
  // The end of the listing: hands on a last line without a line end.
  void Finish(ListingLineSink& sink);

  // Whether a Ctrl-Z has ended the text.
  bool cut() const { return cut_; }
  // The file lines found so far.
  uint64_t file_lines() const { return file_lines_; }

 private:
  // Hands on the line `text` ending in `end`: whole (`starts`) or the rest
  // of one already begun.
  void Hand(std::string_view text, std::string_view end, bool starts, bool ends,
            ListingLineSink& sink);

  // The start of a line not yet ended, at most kHeldLineSize bytes; a CR at
  // its end waits for the byte that tells CR from CR LF.
  std::string held_;
  // A piece of the current line was handed on already.
  bool begun_ = false;
  ListingLineKind kind_ = ListingLineKind::kText;
  // The line before was a file line or one of its continuation lines.
  bool after_file_line_ = false;
  bool cut_ = false;
  uint64_t file_lines_ = 0;
};

// The kind of the whole line `text` (no line end), and a file line's
// fields into *line, taken as the line after a file line when
// `after_file_line`.
ListingLineKind ClassifyListingLine(std::string_view text, bool after_file_line,
                                    ListingLine* line);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_LISTING_LINES_H_
