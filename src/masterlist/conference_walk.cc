#include "masterlist/conference_walk.h"

#include <cstdint>

#include "config/tool_config.h"
#include "fileio/short_text.h"
#include "host/host_records.h"
#include "masterlist/listing_copier.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Shows one area line per area record of the area file and appends its listing,
// until a record's fields can no longer be read in full (the end of the area
// file, a record cut short, or a read error). A record cut inside its name
// field leaves its console line open.
void WalkAreas(RunState& run, std::string_view conference_name) {
  Console& console = *run.console;
  ShortText listing_path;
  ShortText area_name;
  for (uint64_t index = 0;; ++index) {
    if (!ReadListingPath(run, index, &listing_path)) break;
    console.WriteText("   Adding: ");
    console.WriteText(listing_path.view());
    console.WriteText(" - ");
    if (!ReadAreaName(run, index, &area_name)) break;
    AppendListing(run, listing_path.view(), index, conference_name,
                  area_name.view());
  }
  // The failure that ended the walk is the normal end of the area file,
  // not a fault: it must not reach the checked close.
  run.files->ExamineError();
}

void ProcessConference(RunState& run, uint64_t index) {
  Console& console = *run.console;
  SeekConferenceName(run, index);
  console.EndLine();
  console.WriteText(" Prosessing conference, ");
  ShortText name = ReadConferenceName(run, index);
  console.EndLine();
  ShortText area_file_path = ReadAreaFilePath(run, index);
  OpenAreaFile(run, index, name.view(), area_file_path.view());
  WalkAreas(run, name.view());
  CloseAreaFile(run, index);
}

}  // namespace

void WalkConferences(RunState& run) {
  bool at_end = false;
  // Line k of MASTER.DAT stands for conference record k - 1.
  for (uint64_t index = 0;; ++index) {
    bool selected = NextSelection(run, index + 1, &at_end);
    if (at_end) return;
    if (selected) ProcessConference(run, index);
  }
}

void CheckListingsAdded(RunState& run) {
  if (run.listings_failed == 0 || run.listings_added != 0) return;
  // On a line of its own, also after an area line that a record cut short
  // left open.
  const ScreenModel& screen = run.console->screen();
  if (screen.cursor_column() != screen.window().left) run.console->EndLine();
  Detail detail;
  // "LIST1.TXT: no such file, and 2 more listings could not be opened;
  // MASTER.ZIP is left as it was"
  Detail name;
  name.Name(run.first_failed_listing.view());
  detail.Text(name.view().empty() ? "a listing of an empty name" : name.view())
      .HostReason(run, run.first_failed_listing.view(), run.first_failed_error);
  uint64_t more = run.listings_failed - 1;
  if (more > 0) {
    detail.Text(", and ")
        .Number(more)
        .Text(more == 1 ? " more listing" : " more listings")
        .Text(" could not be opened");
  }
  detail.Text("; MASTER.ZIP is left as it was");
  FatalExit(run, kNoListingAdded, detail, /*pause=*/true);
}

}  // namespace oqlst
