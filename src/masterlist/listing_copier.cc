#include "masterlist/listing_copier.h"

#include <cstdint>

#include "fileio/byte_file.h"
#include "fileio/run_time_error.h"
#include "masterlist/master_list_places.h"
#include "runstate/fatal_exit.h"

namespace oqlst {

void AppendListing(ByteFile& master_list, ByteFile& listing, FileStatus opened,
                   Console& console, ListingTally& tally, std::string_view name,
                   uint64_t area_index, std::string_view conference_name,
                   std::string_view area_name,
                   const std::function<void(std::string_view)>& tap) {
  if (int error = opened.number(); error != 0) {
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
        &listing, buffer, kCopyChunkSize, tap ? 0 : kSystemCopyRequest, &read,
        &written);
    if (copied && tap && read > 0) {
      tap(std::string_view(reinterpret_cast<const char*>(buffer), read));
    }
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
    RunTimeError error{closed.number(), kPlaceCopyListing,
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
  ++tally.added;
}

}  // namespace oqlst
