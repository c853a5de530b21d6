#ifndef OQLST_MASTERLIST_MASTER_LIST_PLACES_H_
#define OQLST_MASTERLIST_MASTER_LIST_PLACES_H_

#include "fileio/place.h"

namespace oqlst {

// The checks of the master list's walk (see fileio/place.h).
//
// The copy of a listing into master.lst: checked at the listing's close,
// which reports a read of the listing or a write of master.lst that failed
// during the copy.
inline constexpr Place kPlaceCopyListing{
    0x0004, 0x0010, "copying the listing of area record # into master.lst"};

// Every place above; a new one belongs here too.
inline constexpr Place kMasterListPlaces[] = {
    kPlaceCopyListing,
};

}  // namespace oqlst

#endif  // OQLST_MASTERLIST_MASTER_LIST_PLACES_H_
