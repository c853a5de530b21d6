#ifndef OQLST_ARCHIVE_ARCHIVE_PLACES_H_
#define OQLST_ARCHIVE_ARCHIVE_PLACES_H_

#include "fileio/place.h"

namespace oqlst {

// The archive stage's checks (see fileio/place.h).
inline constexpr Place kPlaceCloseArchiverTest{
    0x0005, 0x0010, "closing the archiver's file after the test"};
inline constexpr Place kPlaceDeleteMasterList{0x0005, 0x0020,
                                              "deleting master.lst"};
inline constexpr Place kPlaceDeleteNewFilesList{0x0005, 0x0030,
                                                "deleting the new-files list"};

// Every place above; a new one belongs here too.
inline constexpr Place kArchivePlaces[] = {
    kPlaceCloseArchiverTest,
    kPlaceDeleteMasterList,
    kPlaceDeleteNewFilesList,
};

}  // namespace oqlst

#endif  // OQLST_ARCHIVE_ARCHIVE_PLACES_H_
