#ifndef OQLST_MASTERLIST_LISTING_COPIER_H_
#define OQLST_MASTERLIST_LISTING_COPIER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "masterlist/list_writer.h"
#include "runstate/listing_tally.h"

namespace oqlst {

// The bytes read and written at a time where the system cannot copy.
inline constexpr size_t kCopyChunkSize = 10000;
// The bytes asked of one copy by the system: 1 GiB, so that a listing
// takes one request; one more finds its end only when the listing grew
// after its open. Small requests cost a call each and leave a part page at
// every end.
inline constexpr size_t kSystemCopyRequest = size_t{1} << 30;
static_assert(kSystemCopyRequest >= 100 * kCopyChunkSize);

// What an area whose listing cannot be opened shows at the end of its line.
inline constexpr std::string_view kListingNotOpened = "ERROR!";

// Appends the whole content of `listing`, the listing file `name` of area
// record `area_index` as the walk opened it (`opened`: its open's outcome),
// to `master_list`, byte for byte, and ends the area's console line with
// " done." or, when the listing could not be opened, "ERROR!". The system
// copies the bytes in requests of kSystemCopyRequest where it can;
// elsewhere they are read and written in chunks of 10,000. Counts the
// listing in the run's listings added or failed in `tally` (the first
// failure's name and error are kept, and every failure with
// `conference_name` and `area_name`, the fields of the records it belongs
// to). A failed copy or close ends the run with the report, whose words
// name the conference and the area.
void AppendListing(ByteFile& master_list, ByteFile& listing, FileStatus opened,
                   Console& console, ListingTally& tally, std::string_view name,
                   uint64_t area_index, std::string_view conference_name = {},
                   std::string_view area_name = {});

// AppendListing with the lists' keys on: the listing is read through the
// copier's own buffer, in chunks of kCopyChunkSize, once for all the lists:
// each chunk goes to every writer's Bytes and each line the one parser
// finds in it to every writer's Line, between the writers' BeginArea and
// EndArea (`area` names it). Shows, counts and ends the run as
// AppendListing does; a failed read of the listing, or a failed write of
// a list (`lists`, every list the writers write), ends the run with the
// copy's report. Returns the listing's file lines.
// `also` (when given) is handed every line too: the web page's.
uint64_t AppendListingLines(std::span<ListWriter* const> writers,
                            std::span<ByteFile* const> lists, ByteFile& listing,
                            FileStatus opened, Console& console,
                            ListingTally& tally, const ListedArea& area,
                            uint64_t area_index,
                            ListingLineSink* also = nullptr);

// A listing's file lines as the run's parser finds them, read from its
// position to its end; `error` is a failed read's error number (0 for
// none).
struct ListingLineCount {
  uint64_t file_lines = 0;
  int error = 0;
};
ListingLineCount CountFileLines(ByteFile& listing);

// A listing larger than this with no file line gets a warning from the
// check.
inline constexpr uint64_t kNoFileLineWarnSize = 1024;

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_LISTING_COPIER_H_
