#ifndef OQLST_MASTERLIST_LIST_WRITER_H_
#define OQLST_MASTERLIST_LIST_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "config/list_template.h"
#include "config/settings.h"
#include "fileio/byte_file.h"
#include "masterlist/listing_lines.h"
#include "platform/process.h"

namespace oqlst {

// Which file lines a list keeps; each kept one comes with its
// continuation lines.
class FileLineFilter {
 public:
  virtual ~FileLineFilter() = default;
  virtual bool Keeps(const ListingLine& file_line) const = 0;
};

// The names a heading or a footer of an area shows: the records' fields
// as stored (up to a NUL, trailing blanks dropped when written).
struct ListedArea {
  std::string_view conference;
  std::string_view area;
  std::string_view listing;
};

// The sizes a total counts.
struct ListTotal {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// One list the run writes: master.lst, or a second list such as the
// new-files list, in the forms MASTER.INI asks for: its header at the top;
// before a conference's first area its heading and before each area's
// listing the area's (with "headings = yes" or a heading template); after
// each area and each conference its total or footer (with "totals = yes"
// or a footer template); at the end the grand total and the footer file.
// Every block it adds starts and ends a line of its own (CR LF is written
// before it, and before the listing after it, where a line was left
// open). Everything it writes goes through its own buffer to `list`, whose
// failure stays with that file (see Flush).
//
// Without a filter it keeps the listing's bytes exactly as they come
// (Bytes), Ctrl-Z and all, and counts every file line for the totals.
// With a filter it writes only the kept file lines and their continuation
// lines (Line), counts only those, and leaves out an area with no kept
// file line, headings and all, and a conference with no area left.
//
// A second list uses it as master.lst does: the copier feeds each chunk of
// a listing to every writer's Bytes and each line its one parser finds to
// every writer's Line (AppendListingLines), so that a listing is read once
// for all the lists:
//
//   NewFilesWindow window(...);            // a FileLineFilter
//   ListWriter new_files(new_list, settings, now, &window);
//   ListWriter* writers[] = {&master, &new_files};
//   ... BeginArea / AppendListingLines / EndConference / End on each ...
class ListWriter {
 public:
  // `filter` (when given) outlives the writer; `now` is the run's local
  // time, for "{date}" and the grand total.
  ListWriter(ByteFile& list, const Settings& settings, const LocalTime& now,
             const FileLineFilter* filter = nullptr);

  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  // The header file's bytes, first of all.
  void Begin();
  // An area's listing, opened, comes next: the conference's heading when
  // it is the first area of its conference, then the area's.
  void BeginArea(const ListedArea& area);
  // A chunk of the listing's bytes as read.
  void Bytes(std::string_view chunk);
  // A line (or a piece of one) of the listing, as the parser hands it on.
  void Line(const ListingLine& line);
  // The listing is read: the area's total or footer.
  void EndArea();
  // The conference's last area is done: its total or footer, when an area
  // of it was written.
  void EndConference();
  // The grand total and the footer file; then everything is flushed.
  void End();
  // Writes what is buffered to the list. A failed write stays with the
  // list (ByteFile::failure), and nothing more is written after it.
  void Flush();

  // The file lines counted so far: this list's totals.
  const ListTotal& total() const { return total_; }

 private:
  // Appends bytes to the area's output or to the list's buffer.
  void Put(std::string_view bytes);
  // Starts a block of the writer's own on a line of its own.
  void StartBlock();
  // Ends the block: a listing after it starts on a line of its own.
  void EndBlock() { after_block_ = true; }
  // A template's bytes with its placeholders filled in.
  void PutTemplate(const ListTemplate& form, const ListTotal* total);
  void PutTotalLine(std::string_view label, const ListTotal& total);
  // The area's output, held while a filter has kept none of its lines.
  void ReleaseArea();

  ByteFile& list_;
  const Settings& settings_;
  const FileLineFilter* filter_;
  std::string date_;  // MM-DD-YYYY
  std::string time_;  // HH:MM

  std::string buffer_;
  // The area's output while a filter has kept no line of it.
  std::string held_;
  bool holding_ = false;
  // The line states before the held area, for when it leaves nothing.
  bool held_at_line_start_ = true;
  bool held_after_block_ = false;
  // The area being written, and whether its conference's heading is
  // written (until EndConference).
  ListedArea area_;
  bool conference_open_ = false;
  // Whether the last byte put ended a line (or nothing is put yet), and
  // whether the last thing put was a block of the writer's own.
  bool at_line_start_ = true;
  bool after_block_ = false;
  // For a filter: the current line is a kept file line or one of its
  // continuation lines.
  bool keeping_ = false;
  ListTotal area_total_;
  ListTotal conference_total_;
  ListTotal total_;
};

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_LIST_WRITER_H_
