#ifndef OQLST_MASTERLIST_MASTER_LIST_WALK_H_
#define OQLST_MASTERLIST_MASTER_LIST_WALK_H_

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "masterlist/conference_walk.h"
#include "platform/process.h"
#include "runstate/listing_tally.h"
#include "webpage/web_page.h"

namespace oqlst {

// Stage 1's body: the walk of the selected conferences, each shown, with
// the listings of all their areas appended to `master_list` (open for
// writing) and counted in `tally`. Every field is shown as it is read, and
// a failed read ends the run as it is checked: a failed read of
// MASTER.DAT or of a conference record with the report (a conference name
// cut short after the bytes read are shown), an area file that cannot be
// opened with "Error File Area file not found"; an area record cut short
// ends its area file, its line left open.
//
// With a key of the lists set in the walk's settings (Settings::
// AnyListSetting) the listings are read line by line into a ListWriter
// (its header, headings, totals and footer; `now` the run's local time),
// and the file lines of master.lst are counted in `tally`; without one
// they are copied byte for byte. With "new-files" set, `new_files_list`
// (when given) gets the file lines of the last days (see NewFilesDays) in
// the same forms, from the same reading of each listing.
//
// With a `page`, each conference and area goes to it too, and each listing
// as the one parser reads its lines from the same chunks (the listings go
// through the writer of master.lst then, with or without the lists' keys);
// with "new-files" set, the file lines of its days are marked new on it.
void BuildMasterList(const WalkFiles& walk, ByteFile& master_list,
                     Console& console, ListingTally& tally,
                     const LocalTime& now = {},
                     ByteFile* new_files_list = nullptr,
                     WebPage* page = nullptr);

// After the walk: when listings were tried and not one could be added
// (every area showed "ERROR!"), ends the run with "ERROR: No listing could
// be added", so that an empty list is not archived over a good one. A walk
// that tried no listing goes on.
void CheckListingsAdded(const ListingTally& tally, FileLayer& files,
                        Console& console);

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_MASTER_LIST_WALK_H_
