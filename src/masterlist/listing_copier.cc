#include "masterlist/listing_copier.h"

#include <cstdint>

#include "fileio/byte_file.h"
#include "fileio/run_time_error.h"
#include "masterlist/master_list_places.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// The listing that could not be opened: "ERROR!", counted.
void CountNotOpened(Console& console, ListingTally& tally,
                    std::string_view name, std::string_view conference_name,
                    std::string_view area_name, int error) {
  if (tally.failed++ == 0) {
    tally.first_failed_name.Assign(name);
    tally.first_failed_error = error;
  }
  FailedListing& failed = tally.lost.emplace_back();
  failed.conference_name.Assign(conference_name);
  failed.area_name.Assign(area_name);
  failed.listing_name.Assign(name);
  failed.error = error;
  console.WriteLine(kListingNotOpened);
}

// The copy's report for area record `area_index`, its words naming the
// conference and the area.
[[noreturn]] void ThrowCopyFailed(int number, uint64_t area_index,
                                  std::string_view conference_name,
                                  std::string_view area_name) {
  RunTimeError error{number, kPlaceCopyListing,
                     static_cast<int64_t>(area_index)};
  if (!conference_name.empty() || !area_name.empty()) {
    Detail where;
    where.Text(" (conference ")
        .Name(conference_name)
        .Text(", area ")
        .Name(area_name)
        .Text(")");
    error.about = where.view();
  }
  throw error;
}

// Hands each line on to every writer, and to `also` when given.
class LinesToWriters : public ListingLineSink {
 public:
  LinesToWriters(std::span<ListWriter* const> writers, ListingLineSink* also)
      : writers_(writers), also_(also) {}
  void Line(const ListingLine& line) override {
    for (ListWriter* writer : writers_) writer->Line(line);
    if (also_ != nullptr) also_->Line(line);
  }

 private:
  std::span<ListWriter* const> writers_;
  ListingLineSink* also_;
};

class NoSink : public ListingLineSink {
 public:
  void Line(const ListingLine&) override {}
};

}  // namespace

void AppendListing(ByteFile& master_list, ByteFile& listing, FileStatus opened,
                   Console& console, ListingTally& tally, std::string_view name,
                   uint64_t area_index, std::string_view conference_name,
                   std::string_view area_name) {
  if (int error = opened.number(); error != 0) {
    CountNotOpened(console, tally, name, conference_name, area_name, error);
    return;
  }

  // Each chunk is read and then written, or moved by the system in a
  // larger request without the buffer. A failed read or a failed or short
  // write ends the copy; the failure stays with the listing, whose close
  // reports it. A copy by the
  // system may move fewer bytes than asked before the end: a count of 0
  // ends it, and so does a short copy that reached the size the listing
  // had at its open, which saves the call that would find the end.
  uint8_t buffer[kCopyChunkSize];
  for (;;) {
    size_t read = 0;
    size_t written = 0;
    FileStatus copied = master_list.CopyBlockFrom(
        &listing, buffer, kCopyChunkSize, kSystemCopyRequest, &read, &written);
    if (!copied || read == 0 || listing.copied_to_size_at_open()) break;
  }
  // A copy that failed shows no " done.": the area's line stays as it is
  // and the run ends at the close below.
  if (listing.failure().ok()) {
    console.WriteLine(" done.");
  }
  if (FileStatus closed = listing.Close(); !closed) {
    // The words name the area's conference and area, as the records store
    // them.
    ThrowCopyFailed(closed.number(), area_index, conference_name, area_name);
  }
  ++tally.added;
}

uint64_t AppendListingLines(std::span<ListWriter* const> writers,
                            std::span<ByteFile* const> lists, ByteFile& listing,
                            FileStatus opened, Console& console,
                            ListingTally& tally, const ListedArea& area,
                            uint64_t area_index, ListingLineSink* also) {
  if (int error = opened.number(); error != 0) {
    CountNotOpened(console, tally, area.listing, area.conference, area.area,
                   error);
    return 0;
  }
  for (ListWriter* writer : writers) writer->BeginArea(area);
  LinesToWriters sink(writers, also);
  ListingLineParser parser;
  char buffer[kCopyChunkSize];
  FileStatus read;
  size_t count = 0;
  while ((read = listing.ReadBlock(buffer, sizeof(buffer), &count)) &&
         count > 0) {
    const std::string_view chunk(buffer, count);
    for (ListWriter* writer : writers) writer->Bytes(chunk);
    parser.Feed(chunk, sink);
  }
  parser.Finish(sink);
  for (ListWriter* writer : writers) writer->EndArea();
  // A failed read, a failed write (of this listing's bytes or of what was
  // buffered before them) or a failed close: no " done.", and the copy's
  // report.
  int failed = read.number();
  for (ByteFile* list : lists) {
    if (failed == 0) failed = list->failure().number();
  }
  const FileStatus closed = listing.Close();
  if (failed == 0) failed = closed.number();
  if (failed != 0) {
    ThrowCopyFailed(failed, area_index, area.conference, area.area);
  }
  console.WriteLine(" done.");
  ++tally.added;
  return parser.file_lines();
}

ListingLineCount CountFileLines(ByteFile& listing) {
  ListingLineCount count;
  NoSink sink;
  ListingLineParser parser;
  char buffer[kCopyChunkSize];
  size_t read = 0;
  FileStatus status;
  while ((status = listing.ReadBlock(buffer, sizeof(buffer), &read)) &&
         read > 0) {
    parser.Feed(std::string_view(buffer, read), sink);
  }
  parser.Finish(sink);
  count.error = status.number();
  count.file_lines = parser.file_lines();
  return count;
}

}  // namespace oqlst
