#ifndef OQLST_MASTERLIST_CONFERENCE_WALK_H_
#define OQLST_MASTERLIST_CONFERENCE_WALK_H_

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/text_reader.h"
#include "host/host_records.h"
#include "runstate/listing_tally.h"

namespace oqlst {

// What the walk reads and appends to: the selection file (MASTER.DAT) and
// the conference file, both open, the area file it opens and closes for
// each conference, and the master list, open for writing.
struct WalkFiles {
  FileLayer& files;
  TextReader& selection;
  ConferenceSource conference;
  ByteFile& area_file;
  ByteFile& master_list;
};

// Stage 1's body: walks the selection file and, for every selected
// conference, shows it and appends the listings of all its areas to the
// master list, counting them and the conferences in `tally` (see
// ListingTally for what it notes at the selection's end). The walk shows every
// field it reads as it reads it and decides how a failed read ends: a
// conference name cut short shows the bytes read and ends the run with the
// report, an area record cut short ends the area file.
void WalkConferences(const WalkFiles& walk, Console& console,
                     ListingTally& tally);

// After the walk: when listings were tried and not one could be added
// (every area showed "ERROR!"), ends the run with "ERROR: No listing could
// be added", so that an empty list is not archived over a good one. A walk
// that tried no listing goes on.
void CheckListingsAdded(const ListingTally& tally, FileLayer& files,
                        Console& console);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_CONFERENCE_WALK_H_
