#include "masterlist/conference_walk.h"

#include <cstdint>

#include "config/tool_config.h"
#include "host/host_records.h"
#include "masterlist/listing_copier.h"

namespace oqlst {
namespace {

// Shows one area line per area record and appends its listing, until a
// record's fields can no longer be read in full (the end of the area file,
// a record cut short, or a read error). A record cut inside its name field
// leaves its console line open.
void WalkAreas(RunState& run) {
  Console& console = *run.console;
  for (run.area_index = 0;; ++run.area_index) {
    if (!ReadListingPath(run, run.area_index)) break;
    console.WriteText("   Adding: ");
    console.WriteText(run.working_line.view());
    console.WriteText(" - ");
    if (!ReadAreaName(run, run.area_index)) break;
    AppendListing(run, run.working_line.view());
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
  ReadConferenceName(run);
  console.EndLine();
  ReadAreaFilePath(run, index);
  OpenAreaFile(run);
  WalkAreas(run);
  CloseAreaFile(run);
}

}  // namespace

void WalkConferences(RunState& run) {
  bool at_end = false;
  for (run.conference_index = 0;; ++run.conference_index) {
    bool selected = NextSelection(run, &at_end);
    if (at_end) return;
    if (selected) ProcessConference(run, run.conference_index);
  }
}

}  // namespace oqlst
