#ifndef OQLST_WEBPAGE_WEB_PAGE_H_
#define OQLST_WEBPAGE_WEB_PAGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace oqlst {

// One line of a listing as the page shows it: its bytes in code page 437,
// its end left off.
struct PageLine {
  enum Kind {
    kText,          // passed through as it is
    kFile,          // a file line: it starts a group the search filters
    kContinuation,  // belongs to the file line before it
  };
  Kind kind = kText;
  std::string_view bytes;
  // A file line's size, and whether it is one of the new files (in the
  // piece that starts it).
  uint64_t size = 0;
  bool is_new = false;
  // A long line may come in pieces, all of its kind: the first starts it,
  // the last ends it.
  bool starts = true;
  bool ends = true;
};

// What the page says of its run.
struct PageOptions {
  // The run's date and time as the page shows it, "2026-12-30 23:15".
  std::string made;
  // The new-files control is there, and marks the lines given is_new.
  bool new_files = false;
};

// Writes the master list as one self-contained HTML5 page, in UTF-8, as
// the walk goes: the head with its Content-Security-Policy first, then
// each conference's areas, each listing as preformatted text under its
// heading, and last the run's totals and the table of contents (one small
// record an area is all that is kept), which the page's style shows first.
// The text goes to `sink` in pieces of a bounded size; the page stops
// writing at the first piece the sink refuses, and Finish says so.
class WebPage {
 public:
  // Stores `bytes` somewhere; false when they were not stored.
  using Sink = std::function<bool(std::string_view bytes)>;

  WebPage(Sink sink, PageOptions options);
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // A conference of the selection, `name` its name in code page 437; the
  // areas added after it are its own.
  void BeginConference(std::string_view name);
  // An area of the conference begun last: its name and the listing's name
  // as its record stores them.
  void BeginArea(std::string_view name, std::string_view listing);
  // The next line of the area's listing, or the next piece of it. An ANSI
  // sequence (ESC "[", its parameters, a final letter) inside a piece is
  // left out; every other byte is the character the screen draws for it.
  void AddLine(const PageLine& line);
  // Ends the area begun last.
  void EndArea();
  // Writes the totals, the table of contents and the page's end. True when
  // every byte of the page was stored.
  bool Finish();

  // The totals so far.
  uint64_t files() const { return files_; }
  uint64_t bytes() const { return bytes_; }

 private:
  struct AreaEntry {
    std::string name;  // markup already
    uint64_t files = 0;
    uint64_t bytes = 0;
  };
  struct ConferenceEntry {
    std::string name;  // markup already
    size_t first_area = 0;
  };

  void Flush();
  void MaybeFlush();
  void CloseGroup();
  void CloseConference();
  void AppendText(std::string_view bytes);
  static std::string AreaId(size_t conference, size_t area);

  Sink sink_;
  PageOptions options_;
  std::string out_;
  bool failed_ = false;
  bool in_conference_ = false;
  bool in_area_ = false;
  bool in_group_ = false;
  // A piece of a text line was written, and its span is open.
  bool in_text_ = false;
  std::vector<ConferenceEntry> conferences_;
  std::vector<AreaEntry> areas_;
  uint64_t files_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_WEBPAGE_WEB_PAGE_H_
