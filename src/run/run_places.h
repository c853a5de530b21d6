/*
 * Gives checked steps of the run sequence a number pair and words, which a RunTimeError carries to
 * the report on standard output and the line in words on standard error. The pairs must stay
 * distinct, because DeletePartialLists compares places by segment and offset alone, not by their
 * words.
 */
#ifndef OQLST_RUN_RUN_PLACES_H_
#define OQLST_RUN_RUN_PLACES_H_

#include "fileio/place.h"

namespace oqlst {

// The run sequence's checks (see fileio/place.h).
inline constexpr Place kPlaceChangeToHome{0x0001, 0x0010,
                                          "changing to the home directory"};
inline constexpr Place kPlaceListHome{
    0x0001, 0x0015, "looking for another master list in the home"};
inline constexpr Place kPlaceLockHome{0x0001, 0x0018, "locking MASTER.LCK"};
inline constexpr Place kPlaceCreateMasterList{0x0001, 0x0020,
                                              "creating master.lst"};
inline constexpr Place kPlaceCreateNewFilesList{0x0001, 0x0025,
                                                "creating the new-files list"};
// A short write (kErrorShortWrite) at this close, or at the new-files list's, makes
// DeletePartialLists delete both lists.
inline constexpr Place kPlaceCloseMasterList{0x0001, 0x0050,
                                             "closing master.lst"};
inline constexpr Place kPlaceCloseNewFilesList{0x0001, 0x0055,
                                               "closing the new-files list"};

// Every place above; a new one belongs here too.
inline constexpr Place kRunPlaces[] = {
    kPlaceChangeToHome,      kPlaceListHome,           kPlaceLockHome,
    kPlaceCreateMasterList,  kPlaceCreateNewFilesList, kPlaceCloseMasterList,
    kPlaceCloseNewFilesList,
};

}  // namespace oqlst

#endif  // OQLST_RUN_RUN_PLACES_H_
