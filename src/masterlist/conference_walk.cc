#include "masterlist/conference_walk.h"

#include <cstdint>

#include "config/tool_config.h"
#include "fileio/place_codes.h"
#include "fileio/short_text.h"
#include "host/host_records.h"
#include "masterlist/listing_copier.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Shows one area line per area record of the area file and appends its
// listing, until a record's fields can no longer be read in full (the end
// of the area file, a record cut short, or a read error). A record cut
// inside its name field leaves its console line open, with the name's
// bytes read so far.
void WalkAreas(const WalkFiles& walk, Console& console, ListingTally& tally,
               std::string_view conference_name) {
  for (uint64_t index = 0;; ++index) {
    FieldRead listing_path = ReadListingPath(walk.area_file, index);
    if (!listing_path.whole) break;
    FieldRead area_name = ReadAreaName(walk.area_file, index);
    console.WriteText({"   Adding: ", listing_path.bytes.view(), " - ",
                       area_name.bytes.view()});
    if (!area_name.whole) break;
    AppendListing(walk.master_list, walk.files, console, tally,
                  listing_path.bytes.view(), index, conference_name,
                  area_name.bytes.view());
  }
  // The failure that ended the walk is the normal end of the area file,
  // not a fault: the reads' failures are their own, and the checked close
  // after it reports only its own.
}

void ProcessConference(const WalkFiles& walk, Console& console,
                       ListingTally& tally, uint64_t index) {
  ++tally.conferences;
  SeekConferenceName(walk.conference, index);
  console.EndLine();
  console.WriteText(" Prosessing conference, ");
  // Each byte read is shown, also those before a read that failed.
  FieldRead name = ReadConferenceName(walk.conference);
  for (char byte : name.bytes.view()) {
    console.WriteByte(static_cast<uint8_t>(byte));
  }
  CheckConferenceRead(walk.conference, name.status, kPlaceReadConferenceName,
                      index);
  console.EndLine();
  ShortText area_file_path = ReadAreaFilePath(walk.conference, index);
  if (int error = OpenAreaFile(walk.area_file, area_file_path.view());
      error != 0) {
    FatalExit(console, kAreaFileNotFound,
              AreaFileNotOpened(walk.files, index, name.bytes.view(),
                                area_file_path.view(), error),
              /*pause=*/false);
  }
  WalkAreas(walk, console, tally, name.bytes.view());
  CloseAreaFile(walk.area_file, index);
}

}  // namespace

void WalkConferences(const WalkFiles& walk, Console& console,
                     ListingTally& tally) {
  bool at_end = false;
  // Line k of MASTER.DAT stands for conference record k - 1.
  for (uint64_t index = 0;; ++index) {
    bool selected = NextSelection(walk.selection, index + 1, &at_end);
    if (at_end) {
      tally.selection_walked = true;
      return;
    }
    if (selected) ProcessConference(walk, console, tally, index);
  }
}

void CheckListingsAdded(const ListingTally& tally, FileLayer& files,
                        Console& console) {
  if (tally.failed == 0 || tally.added != 0) return;
  // On a line of its own, also after an area line that a record cut short
  // left open.
  const ScreenModel& screen = console.screen();
  if (screen.cursor_column() != screen.window().left) console.EndLine();
  Detail detail;
  // "LIST1.TXT: no such file, and 2 more listings could not be opened;
  // MASTER.ZIP is left as it was"
  Detail name;
  name.Name(tally.first_failed_name.view());
  detail.Text(name.view().empty() ? "a listing of an empty name" : name.view())
      .HostReason(files, tally.first_failed_name.view(),
                  tally.first_failed_error);
  uint64_t more = tally.failed - 1;
  if (more > 0) {
    detail.Text(", and ")
        .Number(more)
        .Text(more == 1 ? " more listing" : " more listings")
        .Text(" could not be opened");
  }
  detail.Text("; MASTER.ZIP is left as it was");
  FatalExit(console, kNoListingAdded, detail, /*pause=*/true);
}

}  // namespace oqlst
