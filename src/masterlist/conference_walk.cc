/*
 * Reads the selection file line by line and takes each selected conference through its name, its
 * area file and the listings of its areas. WalkConferences hands a selecting line to
 * WalkConference, which runs WalkAreas once the area file is open. All conferences share one area
 * file object, so it is closed before the next one is opened. Results, failures among them, reach
 * the caller through the consumer's calls.
 */
#include "masterlist/conference_walk.h"

#include <cstdint>

#include "fileio/byte_file.h"
#include "host/host_records.h"

namespace oqlst {
namespace {

// Every area record of the conference's open area file, each with its
// listing, until a record's fields can no longer be read in full.
void WalkAreas(const WalkFiles& walk, WalkConsumer& consumer,
               const WalkedConference& conference) {
  // One for every listing, its Linux path's room made once.
  HostOpen opened;
  for (uint64_t index = 0;; ++index) {
    WalkedArea area;
    area.index = index;
    area.listing_path = ReadListingPath(walk.area_file, index);
    if (!area.listing_path.whole) return;
    area.area_name = ReadAreaName(walk.area_file, index);
    if (walk.settings != nullptr) {
      area.left_out_by =
          SkipLineOf(*walk.settings, area.listing_path.bytes.view());
    }
    if (area.left_out_by != 0) {
      consumer.AreaLeftOut(conference, area);
      if (!area.area_name.whole) return;
      continue;
    }
    consumer.Area(conference, area);
    if (!area.area_name.whole) return;
    ByteFile listing(&walk.files);
    listing.OpenHost(area.listing_path.bytes.view(), &opened);
    consumer.Listing(conference, area, listing, opened);
    // The consumer may have closed the listing to look at the outcome; only one left open is
    // closed here, and that result is dropped.
    if (listing.is_open()) (void)listing.Close();
  }
}

// One selected conference; false when the consumer ends the walk.
bool WalkConference(const WalkFiles& walk, WalkConsumer& consumer,
                    uint64_t line) {
  ByteFile& file = walk.conference.file;
  WalkedConference conference;
  conference.line = line;
  conference.index = line - 1;
  conference.sought = SeekConferenceName(file, conference.index);
  if (!consumer.Conference(conference, ConferenceStep::kSought)) return false;
  if (!conference.sought) return true;
  conference.name = ReadConferenceName(file);
  if (!consumer.Conference(conference, ConferenceStep::kNamed)) return false;
  if (!conference.name.whole) return true;
  conference.area_file_path = ReadAreaFilePath(file, conference.index);
  // The step below is announced even when the path was not read. No open was tried then, so
  // area_file says nothing and path_read has to be tested as well.
  const bool path_read = conference.area_file_path.whole;
  if (path_read) {
    conference.area_file =
        walk.area_file.OpenHost(conference.area_file_path.bytes.view());
  }
  const bool go_on =
      consumer.Conference(conference, ConferenceStep::kAreaFileOpened);
  if (!path_read || !conference.area_file.status) return go_on;
  // A consumer that ends the walk here skips the areas, but the open area file is still closed and
  // its close reported.
  if (go_on) WalkAreas(walk, consumer, conference);
  consumer.AreaFileClosed(conference, walk.area_file.Close());
  return go_on;
}

}  // namespace

void WalkConferences(const WalkFiles& walk, WalkConsumer& consumer) {
  for (uint64_t line = 1;; ++line) {
    const SelectionRead read = ReadSelectionLine(walk.selection, line);
    consumer.Selection(read);
    if (!read.status || read.at_end) return;
    if (read.selects && !WalkConference(walk, consumer, line)) return;
  }
}

}  // namespace oqlst
